// Another process holding an SQLite database file as an operator's sqlite3
// shell can: exclusive locking mode and a write transaction open, so that no
// other connection reads the file, let alone writes it, until the object goes.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "temp_folder.h"

class SqliteLockHolder {
public:
    // Returns once the lock is held. Throws std::runtime_error with the
    // shell's own words when it cannot take it.
    explicit SqliteLockHolder(const std::string& file);
    // The shell ends, and the kernel drops its lock with it.
    ~SqliteLockHolder();
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

private:
    TempFolder folder_{"tollmere-lock"};  // the shell's command FIFO and log
    std::unique_ptr<ChildProcess> shell_;
    int commands_ = -1;  // the FIFO's end we hold open, so the shell waits on it
};
