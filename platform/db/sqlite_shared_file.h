// One SQLite database file as this process shares it among its connections:
// the queue its writers wait in, and the connections open but not in use,
// which keep the file's write-ahead log and its index alive between calls.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SqliteSharedFile {
public:
    // The file that `path` names now (a file replaced under the same name is
    // another file). Throws EDatabaseError "Could not find file '<path>'."
    // when there is no regular file.
    static std::shared_ptr<SqliteSharedFile> For(const std::string& path);

    SqliteSharedFile(std::string path, dev_t device, ino_t inode);
    ~SqliteSharedFile();
    SqliteSharedFile(const SqliteSharedFile&) = delete;
    SqliteSharedFile& operator=(const SqliteSharedFile&) = delete;

    const std::string& Path() const { return path_; }
    // An idle connection to the file, or nullptr when none is left.
    sqlite3* TakeIdle();
    // Keeps a connection for the next caller, or closes it when it holds a
    // transaction or statements, or when enough connections are idle.
    void GiveBack(sqlite3* db);
    // Writers of this process wait here, in turn, before they ask SQLite for
    // the write lock, so they queue instead of polling in the busy handler.
    std::timed_mutex& WriterQueue() { return writers_; }

private:
    bool StillNamedBy(const std::string& path) const;
    bool IdleLongerThan(std::chrono::steady_clock::duration age);

    std::string path_;
    dev_t device_;
    ino_t inode_;
    std::timed_mutex writers_;
    std::mutex idleLock_;
    std::vector<sqlite3*> idle_;
    std::chrono::steady_clock::time_point lastUse_;
};
