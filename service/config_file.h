// The service's configuration file "tollmerecfg.ini": the database's connection
// string (stored protected for this machine) and its data-source type.
#pragma once

#include <optional>
#include <string>

namespace tollmere {

inline constexpr const char* kConfigFileName = "tollmerecfg.ini";

struct StoredConfig {
    std::string connectionString;
    int dataSourceType = 0;  // 0 when missing or not an integer
    // Why a protected "ZKConnStr" could not be opened (the key file's fault,
    // usually), so that it was taken as plain text; empty when it opened or
    // was plain.
    std::string protectionProblem;
};

// nullopt when the file does not exist; throws when it exists but cannot be read.
// A "ZKConnStr" value that cannot be unprotected is taken as the plain string;
// a plain value that is not UTF-8 is read as Windows-1252.
std::optional<StoredConfig> ReadConfigFile(const std::string& path);

// Replaces the file whole with the two lines "ZKConnStr=<protected>" and
// "DSType=<n>", each ended by CR LF. Written beside it first and renamed over
// it, so a crash never leaves half a file. A writer holds its temporary file
// locked until the rename; unlocked ones, left by writers killed before their
// rename, are removed at the next write.
void WriteConfigFile(const std::string& path, const std::string& connectionString, int dataSourceType);

}  // namespace tollmere
