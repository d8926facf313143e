// SQL Server's way in: ODBC through unixODBC (FreeTDS by default, or the
// driver TOLLMERE_ODBC_DRIVER names).
#pragma once

#include "backend.h"
#include "connection_string.h"

namespace platform::db {

// Throws EDatabaseError with the driver's message; never shows the password.
// A caller waits at most the log-in time-out for the log-in and the query
// time-out for any other call (0: no limit), however long the driver waits on;
// after a time-out the connection fails every further call at once.
std::unique_ptr<DbBackend> OpenOdbcBackend(const DatabaseTarget& target, const DbTimeouts& timeouts);

}  // namespace platform::db
