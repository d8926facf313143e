// Keeps passwords out of the messages of ODBC drivers, which may quote the
// connection string they were given.
#pragma once

#include <string>

namespace platform::db {

// The text with the value of every password attribute ("PWD=...",
// "Password=...", any letter case, plain, quoted or braced) replaced by "***";
// the same characters anywhere else stay as they are.
std::string ScrubPassword(const std::string& text);

}  // namespace platform::db
