#include "sqlite_backend.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ascii_case.h"
#include "sqlite_shared_file.h"

using namespace platform::datetime;
using namespace platform::sysutils;

namespace platform::db {

namespace {

// The longest a statement waits for a lock when the query time-out sets no bound.
constexpr int kDefaultLockWaitSeconds = 30;

using Clock = std::chrono::steady_clock;

// SQLite's busy handler: waits for another connection's lock until the
// deadline that `context` points to. A deadline rather than a span, so that a
// call that meets locks at several steps, or after queueing, still ends on time.
int WaitForLockUntil(void* context, int attempts) {
    const Clock::time_point deadline = *static_cast<const Clock::time_point*>(context);
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const std::chrono::milliseconds pause(1 << std::min(attempts, 6));  // 1 ms doubling to 64 ms
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
    return 1;
}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            Fail("Cannot prepare", sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(const std::vector<DbValue>& params) {
        for (size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const DbValue& v = params[i];
            int rc = SQLITE_OK;
            if (const auto* p = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(stmt_, n, *p);
            else if (const auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt_, n, *d);
            else if (const auto* s = std::get_if<std::string>(&v))
                rc = sqlite3_bind_text(stmt_, n, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else if (const auto* t = std::get_if<DbDateTime>(&v)) {
                const std::string text = DateTimeToDbText(t->days);
                rc = sqlite3_bind_text(stmt_, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else rc = sqlite3_bind_null(stmt_, n);
            if (rc != SQLITE_OK) Fail("Cannot bind a parameter of", sqlite3_sql(stmt_));
        }
    }

    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail("Cannot run", sqlite3_sql(stmt_));
        return false;
    }

    int Columns() const { return sqlite3_column_count(stmt_); }
    std::string Name(int i) const { return sqlite3_column_name(stmt_, i); }

    DbValue Value(int i) const {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return int64_t{sqlite3_column_int64(stmt_, i)};
        case SQLITE_FLOAT: return sqlite3_column_double(stmt_, i);
        case SQLITE_NULL: return std::monostate{};
        default: break;
        }
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        std::string text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
        const char* decl = sqlite3_column_decltype(stmt_, i);
        const std::string type = decl ? UpperCase(decl) : "";
        TDateTime when = 0;
        if ((type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos) &&
            DbTextToDateTime(text, when))
            return DbDateTime{when};
        return text;
    }

    [[noreturn]] void Fail(const std::string& what, const std::string& sql) const {
        throw EDatabaseError(what + " \"" + sql + "\": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteCursor : public DbCursor {
public:
    SqliteCursor(sqlite3* db, const std::string& sql, const std::vector<DbValue>& params) : st_(db, sql) {
        st_.Bind(params);
        for (int i = 0; i < st_.Columns(); ++i) columns_.push_back(st_.Name(i));
    }

    const std::vector<std::string>& Columns() const override { return columns_; }

    bool Fetch(std::vector<DbValue>& row) override {
        if (done_ || !st_.Step()) {
            done_ = true;
            return false;
        }
        row.clear();
        for (int i = 0; i < st_.Columns(); ++i) row.push_back(st_.Value(i));
        return true;
    }

private:
    Statement st_;
    std::vector<std::string> columns_;
    bool done_ = false;
};

std::string ScalarText(sqlite3* db, const char* sql) {
    Statement st(db, sql);
    if (!st.Step()) return "";
    return DbToString(st.Value(0));
}

// Write-ahead logging, so that readers and the one writer never wait for each
// other; the mode stays with the file, which gains -wal and -shm files beside it.
void SetUpToServe(sqlite3* db) {
    if (ScalarText(db, "PRAGMA journal_mode") != "wal" && ScalarText(db, "PRAGMA journal_mode = WAL") != "wal")
        throw EDatabaseError("cannot switch it to write-ahead logging (its folder must be writable)");
    // Each commit is on the disk before the write returns, as before WAL.
    ScalarText(db, "PRAGMA synchronous = FULL");
    // The log is reused from its start once copied into the database, but
    // never shrinks by itself while a connection is open, and ours stay open.
    ScalarText(db, ("PRAGMA journal_size_limit = " + std::to_string(kSqliteWalSizeLimit)).c_str());
}

// A new connection, checked to be a database, and set up for a server's use
// unless it only examines the file. Its lock waits end at `deadline`.
sqlite3* OpenConnection(const std::string& path, SqliteAccess access, Clock::time_point& deadline) {
    sqlite3* db = nullptr;
    const int mode = access == SqliteAccess::kServe ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &db, mode | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw EDatabaseError("Cannot open database file '" + path + "': " + message);
    }
    sqlite3_busy_handler(db, WaitForLockUntil, &deadline);
    try {
        ScalarText(db, "SELECT count(*) FROM sqlite_master");  // is it a database at all?
        if (access == SqliteAccess::kServe) SetUpToServe(db);
    } catch (const EDatabaseError& e) {
        sqlite3_close_v2(db);
        throw EDatabaseError("Cannot open database file '" + path + "': " + e.what());
    }
    return db;
}

class SqliteBackend : public DbBackend {
public:
    // Opening is the call's first step: its lock waits count against the
    // call's time-out as a statement's do.
    // A connection that only examines the file is its own: it never serves
    // another call, nor commits another's write.
    SqliteBackend(std::shared_ptr<SqliteSharedFile> file, std::chrono::seconds lockWait, SqliteAccess access)
        : file_(std::move(file)), lockWait_(lockWait), access_(access) {
        StartWaiting();
        db_ = access_ == SqliteAccess::kServe ? file_->TakeIdle() : nullptr;
        if (!db_) db_ = OpenConnection(file_->Path(), access_, lockDeadline_);
        sqlite3_busy_handler(db_, WaitForLockUntil, &lockDeadline_);
    }
    ~SqliteBackend() override {
        if (access_ == SqliteAccess::kExamine) {
            sqlite3_close_v2(db_);
            return;
        }
        sqlite3_busy_timeout(db_, kDefaultLockWaitSeconds * 1000);  // the handler reads a member of ours
        file_->GiveBack(db_);
    }
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    // A cursor meets a lock, if at all, at its first step, which follows at once.
    std::unique_ptr<DbCursor> Select(const std::string& sql, const std::vector<DbValue>& params) override {
        StartWaiting();
        return std::make_unique<SqliteCursor>(db_, sql, params);
    }

    // The write may run on another caller's connection, in its commit.
    int64_t Execute(const std::string& sql, const std::vector<DbValue>& params) override {
        return Write([&](sqlite3* db) {
            Run(db, sql, params);
            return sqlite3_changes64(db);
        });
    }

    std::optional<int64_t> Insert(const std::string& sql, const std::vector<DbValue>& params) override {
        std::optional<int64_t> key;
        Write([&](sqlite3* db) {
            Run(db, sql, params);
            key = sqlite3_changes64(db) > 0 ? std::optional<int64_t>(sqlite3_last_insert_rowid(db)) : std::nullopt;
            return 0;
        });
        return key;
    }

    std::vector<std::string> TableNames() override {
        std::vector<std::string> names;
        for (const auto& row : Query("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                     {}).rows)
            names.push_back(DbToString(row[0]));
        return names;
    }

    // SQLite's auto-increment key is the one INTEGER PRIMARY KEY column (the rowid).
    std::string AutoIncrementColumn(const std::string& table) override {
        QueryResult info = Query("SELECT name, type, pk FROM pragma_table_info(?)", {table});
        std::string key;
        int keyColumns = 0;
        for (const auto& row : info.rows) {
            if (DbToInteger(row[2]) == 0) continue;
            ++keyColumns;
            if (UpperCase(DbToString(row[1])) == "INTEGER") key = DbToString(row[0]);
        }
        return keyColumns == 1 ? key : "";
    }

    std::string QuoteName(const std::string& name) const override {
        std::string quoted = "\"";
        for (char c : name) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        return quoted + "\"";
    }

    std::string SameValue(const std::string& column, const DbValue& value,
                          std::vector<DbValue>& params) const override {
        return SqliteSameValue(column, value, params);
    }

private:
    static void Run(sqlite3* db, const std::string& sql, const std::vector<DbValue>& params) {
        Statement st(db, sql);
        st.Bind(params);
        while (st.Step()) {
        }
    }

    // Each call may wait for locks for the query time-out, all its steps together.
    void StartWaiting() { lockDeadline_ = Clock::now() + lockWait_; }

    // A writer that began as a reader could find its snapshot stale when it
    // asks for the lock, and then fail instead of waiting; so every write goes
    // through the file's queue, whose transactions take the lock at their start.
    template <class Work>
    int64_t Write(Work work) {
        StartWaiting();
        if (access_ == SqliteAccess::kExamine) return work(db_);  // which SQLite refuses
        int64_t result = 0;
        file_->Write(db_, [&](sqlite3* db) { result = work(db); }, lockDeadline_);
        return result;
    }

    std::shared_ptr<SqliteSharedFile> file_;
    std::chrono::seconds lockWait_;
    SqliteAccess access_;
    Clock::time_point lockDeadline_;  // read by the connection's busy handler
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<DbBackend> OpenSqliteBackend(const std::string& path, const DbTimeouts& timeouts, SqliteAccess access) {
    const std::chrono::seconds lockWait(timeouts.querySeconds > 0 ? timeouts.querySeconds : kDefaultLockWaitSeconds);
    return std::make_unique<SqliteBackend>(SqliteSharedFile::For(path), lockWait, access);
}

}  // namespace platform::db
