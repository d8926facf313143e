// How long the service waits for its database: the settings
// TOLLMERE_DB_LOGIN_TIMEOUT and TOLLMERE_DB_QUERY_TIMEOUT (seconds) from the
// environment, else the connection's defaults (15 s to log in, 30 s a statement).
#pragma once

#include "ado_connection.h"

namespace tollmere {

inline constexpr const char* kLoginTimeoutSetting = "TOLLMERE_DB_LOGIN_TIMEOUT";
inline constexpr const char* kQueryTimeoutSetting = "TOLLMERE_DB_QUERY_TIMEOUT";

// Throws std::runtime_error naming the setting when its value is not a whole
// number of seconds from 1 to 3600.
void ApplyDatabaseTimeouts(platform::db::TADOConnection& connection);

}  // namespace tollmere
