// One SQLite database file as this process shares it among its connections:
// the queue its writers wait in, whose writes are committed together, and the
// connections open but not in use, which keep the file's write-ahead log and
// its index alive between calls.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "thread_annotations.h"

namespace platform::db {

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
    // Runs `write` in a write transaction that takes the write lock at its
    // start, and returns once that transaction is on the disk. Writers that
    // queue meanwhile are committed together by whichever of them runs next,
    // on its connection `db`, so one sync serves them all; each write still
    // stands or fails alone: it returns exactly when the write is committed.
    // A write may run more than once, when another's failure undid it; only
    // its last run counts. Throws the write's own error, the commit's, or
    // EDatabaseError when the queue did not move by `deadline`. The busy
    // handler of `db` must wait for locks until `deadline`; a commit made for
    // others too moves it to the earliest of their deadlines.
    void Write(sqlite3* db, const std::function<void(sqlite3*)>& write,
               std::chrono::steady_clock::time_point& deadline);

private:
    struct Ticket {
        const std::function<void(sqlite3*)>* write;
        std::exception_ptr error;  // set by the committing writer before `done`
        bool done = false;         // guarded by queueLock_
        std::chrono::steady_clock::time_point deadline;
    };
    static void CommitTogether(sqlite3* db, const std::vector<Ticket*>& batch);
    static std::vector<Ticket*> CommitOnce(sqlite3* db, const std::vector<Ticket*>& writes);
    static bool WriteInSavepoint(sqlite3* db, Ticket& ticket);
    static bool RunOrFail(sqlite3* db, const char* sql, const std::vector<Ticket*>& answered);
    static std::exception_ptr StatementError(sqlite3* db, const char* sql);

    bool StillNamedBy(const std::string& path) const;
    bool IdleLongerThan(std::chrono::steady_clock::duration age);

    std::string path_;
    dev_t device_;
    ino_t inode_;
    std::mutex queueLock_;
    std::condition_variable queueMoved_;
    std::deque<Ticket*> queue_ GUARDED_BY(queueLock_);
    bool committing_ GUARDED_BY(queueLock_) = false;
    std::mutex idleLock_;
    std::vector<sqlite3*> idle_ GUARDED_BY(idleLock_);
    std::chrono::steady_clock::time_point lastUse_ GUARDED_BY(idleLock_);
};

}  // namespace platform::db
