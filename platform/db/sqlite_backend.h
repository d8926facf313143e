// The Jet provider's stand-in: an SQLite database file opened read-write,
// never created, set up for a server's many callers: write-ahead logging with
// full syncs, writes that take the write lock at their start and queue for it,
// and connections kept for reuse (sqlite_shared_file.h). Or a file only
// examined: opened read-only and left as it stands.
#pragma once

#include <cstdint>

#include "backend.h"

namespace platform::db {

// The size the file's write-ahead log is cut back to once it has been copied
// into the database; a reader that keeps its snapshot long lets it grow
// past that meanwhile.
inline constexpr uintmax_t kSqliteWalSizeLimit = 4u << 20;

enum class SqliteAccess {
    kServe,    // read-write, set up as above
    // Read-only and as it stands, no journal mode set; only a file already in
    // WAL mode gets the -wal and -shm files that any reader of it needs.
    kExamine,
};

// Throws EDatabaseError "Could not find file '<path>'." when there is no file.
// Each call waits for locks at most the query time-out (30 s when it is 0),
// the open the same as any statement.
std::unique_ptr<DbBackend> OpenSqliteBackend(const std::string& path, const DbTimeouts& timeouts,
                                             SqliteAccess access = SqliteAccess::kServe);

}  // namespace platform::db
