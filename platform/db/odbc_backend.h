// SQL Server's way in: ODBC through unixODBC (FreeTDS by default, or the
// driver TOLLMERE_ODBC_DRIVER names).
#pragma once

#include "backend.h"
#include "connection_string.h"

// Throws EDatabaseError with the driver's message; never shows the password.
// The log-in and every statement give up after their time-outs (0: no limit).
std::unique_ptr<DbBackend> OpenOdbcBackend(const DatabaseTarget& target, const DbTimeouts& timeouts);
