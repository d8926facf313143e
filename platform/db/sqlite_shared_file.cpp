#include "sqlite_shared_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

#include "db_value.h"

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
    static std::map<std::pair<dev_t, ino_t>, std::shared_ptr<SqliteSharedFile>> files;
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

void SqliteSharedFile::Write(sqlite3* db, const std::function<void(sqlite3*)>& write,
                             std::chrono::steady_clock::time_point& deadline) {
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
        if (queued == queue_.end()) continue;  // taken into a commit already: wait for it
        queue_.erase(queued);
        throw EDatabaseError("Cannot write to database file '" + path_ + "': other writers held it for " +
                             std::to_string(waitSeconds.count()) + " s");
    }
    if (mine.error) std::rethrow_exception(mine.error);
}

// One transaction for the batch; a savepoint around each write undoes only
// that write when it fails.
void SqliteSharedFile::CommitTogether(sqlite3* db, const std::vector<Ticket*>& batch) {
    auto run = [db](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(std::string("Cannot run \"") + sql + "\": " + sqlite3_errmsg(db));
    };
    try {
        run("BEGIN IMMEDIATE");
        for (Ticket* t : batch) {
            run("SAVEPOINT one_write");
            try {
                (*t->write)(db);
                run("RELEASE one_write");
            } catch (...) {
                t->error = std::current_exception();
                sqlite3_exec(db, "ROLLBACK TO one_write; RELEASE one_write", nullptr, nullptr, nullptr);
            }
        }
        run("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        for (Ticket* t : batch)
            if (!t->error) t->error = std::current_exception();
    }
}

bool SqliteSharedFile::StillNamedBy(const std::string& path) const {
    struct stat info {};
    return Stat(path, info) && info.st_dev == device_ && info.st_ino == inode_;
}

bool SqliteSharedFile::IdleLongerThan(std::chrono::steady_clock::duration age) {
    std::lock_guard<std::mutex> guard(idleLock_);
    return std::chrono::steady_clock::now() - lastUse_ > age;
}
