// Where the service module was loaded from: its configuration file lives there.
#pragma once

#include <string>

namespace tollmere {

// The folder, with a trailing "/", of the loaded shared object whose file name
// is "tollmere.so" in any letter case; empty when the process has none loaded.
std::string FindTollmereModuleFolder();

}  // namespace tollmere
