#include "sqlite_shared_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

#include "db_value.h"

namespace platform::db {

namespace {

// Enough for every worker thread of a busy host to find one ready.
constexpr size_t kMaxIdleConnections = 64;
// Files nobody has used for this long give their connections back to the system.
constexpr auto kIdleLifetime = std::chrono::seconds(60);

bool Stat(const std::string& path, struct stat& info) {
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::shared_ptr<SqliteSharedFile> SqliteSharedFile::For(const std::string& path) {
    struct stat info {};
    if (!Stat(path, info)) throw EDatabaseError("Could not find file '" + path + "'.");
    // The files this process has open, by device and inode: an open connection
    // keeps its inode from being reused, so the pair names one file for as long
    // as an entry holds connections to it.
    static std::mutex lock;
    static std::map<std::pair<dev_t, ino_t>, std::shared_ptr<SqliteSharedFile>> files;  // guarded by lock
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = files.begin(); it != files.end();) {
        const bool unused = it->second.use_count() == 1;
        if (unused && (!it->second->StillNamedBy(it->second->path_) || it->second->IdleLongerThan(kIdleLifetime)))
            it = files.erase(it);
        else
            ++it;
    }
    auto& entry = files[{info.st_dev, info.st_ino}];
    if (!entry) entry = std::make_shared<SqliteSharedFile>(path, info.st_dev, info.st_ino);
    return entry;
}

SqliteSharedFile::SqliteSharedFile(std::string path, dev_t device, ino_t inode)
    : path_(std::move(path)), device_(device), inode_(inode), lastUse_(std::chrono::steady_clock::now()) {}

SqliteSharedFile::~SqliteSharedFile() {
    for (sqlite3* db : idle_) sqlite3_close_v2(db);
}

sqlite3* SqliteSharedFile::TakeIdle() {
    std::lock_guard<std::mutex> guard(idleLock_);
    lastUse_ = std::chrono::steady_clock::now();
    if (idle_.empty()) return nullptr;
    sqlite3* db = idle_.back();
    idle_.pop_back();
    return db;
}

void SqliteSharedFile::GiveBack(sqlite3* db) {
    const bool clean = sqlite3_get_autocommit(db) != 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
    {
        std::lock_guard<std::mutex> guard(idleLock_);
        lastUse_ = std::chrono::steady_clock::now();
        if (clean && idle_.size() < kMaxIdleConnections) {
            idle_.push_back(db);
            return;
        }
    }
    sqlite3_close_v2(db);
}

// Waits through std::unique_lock, which the lock analysis cannot follow.
void SqliteSharedFile::Write(sqlite3* db, const std::function<void(sqlite3*)>& write,
                             std::chrono::steady_clock::time_point& deadline) NO_THREAD_SAFETY_ANALYSIS {
    Ticket mine{&write, nullptr, false, deadline};
    const auto waitSeconds = std::chrono::round<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    std::unique_lock<std::mutex> lock(queueLock_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (!committing_) {
            committing_ = true;
            std::vector<Ticket*> batch(queue_.begin(), queue_.end());
            queue_.clear();
            // Each writer's time in the queue counts against its time-out, so
            // the lock is waited for only as long as the oldest of them may.
            for (Ticket* t : batch) deadline = std::min(deadline, t->deadline);
            lock.unlock();
            CommitTogether(db, batch);
            lock.lock();
            for (Ticket* t : batch) t->done = true;
            committing_ = false;
            queueMoved_.notify_all();
            continue;
        }
        if (queueMoved_.wait_until(lock, mine.deadline) != std::cv_status::timeout || mine.done) continue;
        auto queued = std::find(queue_.begin(), queue_.end(), &mine);
        if (queued == queue_.end()) {  // taken into a commit already: its answer comes with it
            queueMoved_.wait(lock, [&] { return mine.done; });
            continue;
        }
        queue_.erase(queued);
        throw EDatabaseError("Cannot write to database file '" + path_ + "': other writers held it for " +
                             std::to_string(waitSeconds.count()) + " s");
    }
    if (mine.error) std::rethrow_exception(mine.error);
}

// Writes that a failure of another took with it run again, in the next
// transaction, until each has been committed or has failed itself: every round
// that commits nothing answers at least one write, so the rounds end.
void SqliteSharedFile::CommitTogether(sqlite3* db, const std::vector<Ticket*>& batch) {
    for (std::vector<Ticket*> pending = batch; !pending.empty();) pending = CommitOnce(db, pending);
}

// One transaction for the writes, with a savepoint around each, so a write that
// fails is undone alone. A failure may instead roll back the whole transaction
// (SQLite does so on a full disk, an I/O error or want of memory, and a
// trigger's RAISE(ROLLBACK) asks for it); the writes made in it before are then
// lost. Answers the writes to run again.
std::vector<SqliteSharedFile::Ticket*> SqliteSharedFile::CommitOnce(sqlite3* db, const std::vector<Ticket*>& writes) {
    if (!RunOrFail(db, "BEGIN IMMEDIATE", writes)) return {};
    std::vector<Ticket*> written;
    for (auto next = writes.begin(); next != writes.end(); ++next) {
        const bool open = WriteInSavepoint(db, **next);
        if (!(*next)->error) written.push_back(*next);
        if (open) continue;
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        written.insert(written.end(), next + 1, writes.end());
        return written;
    }
    RunOrFail(db, "COMMIT", written);
    return {};
}

// Answers whether the transaction is still open. The ticket holds an error
// when its write failed, or when the transaction ended while it ran.
bool SqliteSharedFile::WriteInSavepoint(sqlite3* db, Ticket& ticket) {
    if (sqlite3_exec(db, "SAVEPOINT one_write", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ticket.error = StatementError(db, "SAVEPOINT one_write");
        return !sqlite3_get_autocommit(db);
    }
    try {
        (*ticket.write)(db);
    } catch (...) {
        ticket.error = std::current_exception();
    }
    // Without the transaction, a savepoint statement would run on its own and
    // begin a transaction that no COMMIT of this batch stands for.
    if (sqlite3_get_autocommit(db)) {
        if (!ticket.error)
            ticket.error = std::make_exception_ptr(EDatabaseError(
                "Cannot write to database file '" + std::string(sqlite3_db_filename(db, "main")) +
                "': its transaction ended under the write"));
        return false;
    }
    const char* end = ticket.error ? "ROLLBACK TO one_write; RELEASE one_write" : "RELEASE one_write";
    if (sqlite3_exec(db, end, nullptr, nullptr, nullptr) == SQLITE_OK && !sqlite3_get_autocommit(db)) return true;
    if (!ticket.error) ticket.error = StatementError(db, end);
    return false;
}

// Runs a transaction statement; when it fails, rolls back what is left open and
// gives every ticket in `answered` its error.
bool SqliteSharedFile::RunOrFail(sqlite3* db, const char* sql, const std::vector<Ticket*>& answered) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    const std::exception_ptr error = StatementError(db, sql);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (Ticket* t : answered) t->error = error;
    return false;
}

std::exception_ptr SqliteSharedFile::StatementError(sqlite3* db, const char* sql) {
    return std::make_exception_ptr(EDatabaseError(std::string("Cannot run \"") + sql + "\" on database file '" +
                                                  sqlite3_db_filename(db, "main") + "': " + sqlite3_errmsg(db)));
}

bool SqliteSharedFile::StillNamedBy(const std::string& path) const {
    struct stat info {};
    return Stat(path, info) && info.st_dev == device_ && info.st_ino == inode_;
}

bool SqliteSharedFile::IdleLongerThan(std::chrono::steady_clock::duration age) {
    std::lock_guard<std::mutex> guard(idleLock_);
    return std::chrono::steady_clock::now() - lastUse_ > age;
}

}  // namespace platform::db
