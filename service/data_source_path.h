// An Access connection string names its database file relative to the
// service module; this puts the module folder in front of "Data Source".
#pragma once

#include <string>
#include <string_view>

namespace tollmere {

// Rewrites `connectionString` with "Data Source" = moduleFolder + old value
// (added when missing, dropped when the new value is empty). The result
// always ends with ";". Throws when the result would name a key twice (or
// cannot be read), since the connection would use another "Data Source"
// than the one that got the folder.
std::string PrefixDataSource(std::string_view connectionString, std::string_view moduleFolder);

}  // namespace tollmere
