// The service's configuration file "tollmerecfg.ini": the database's connection
// string (stored protected for this machine) and its data-source type.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kConfigFileName = "tollmerecfg.ini";

struct StoredConfig {
    std::string connectionString;
    int dataSourceType = 0;  // 0 when missing or not an integer
};

// nullopt when the file does not exist; throws when it exists but cannot be read.
// A "ZKConnStr" value that is not a protected blob is taken as the plain string.
std::optional<StoredConfig> ReadConfigFile(const std::string& path);

// Replaces the file whole with the two lines "ZKConnStr=<protected>" and
// "DSType=<n>", each ended by CR LF. Written beside it first and renamed over
// it, so a crash never leaves half a file.
void WriteConfigFile(const std::string& path, const std::string& connectionString, int dataSourceType);
