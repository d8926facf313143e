// The Jet provider's stand-in: an SQLite database file opened read-write,
// never created, shared with other connections through a busy timeout.
#pragma once

#include "backend.h"

// Throws EDatabaseError "Could not find file '<path>'." when there is no file.
std::unique_ptr<DbBackend> OpenSqliteBackend(const std::string& path);
