// Waiting for a database has an end: a server that accepts and never answers,
// or a writer that holds a lock, costs a caller its time-out, then an error.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ado_connection.h"
#include "ado_dataset.h"
#include "test_database.h"
#include "silent_peer.h"
#include "sqlite_backend.h"
#include "sqlite_lock_holder.h"

using namespace platform::db;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection of its own that holds the file's write lock until it ends,
// as another process's writer would.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot take the write lock: " << sqlite3_errmsg(db_);
    }
    ~WriteLockHolder() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    sqlite3* db_ = nullptr;
};

TEST(DatabaseTimeouts, DefaultsAreBounded) {
    TADOConnection connection;
    EXPECT_EQ(connection.ConnectionTimeout(), 15);
    EXPECT_EQ(connection.CommandTimeout(), 30);
}

TEST(DatabaseTimeouts, OdbcLogInToASilentServerEnds) {
    if (!UseFreeTdsDriver()) GTEST_SKIP() << "FreeTDS ODBC driver not installed";
    SilentPeer peer;
    TADOConnection connection;
    connection.SetConnectionString("Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(peer.Port()) +
                                   ";Initial Catalog=Tollmere;User ID=sa;Password=exist");
    connection.SetConnectionTimeout(1);
    try {
        connection.Open();
        ADD_FAILURE() << "a server that never answers let the log-in through";
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Cannot connect through ODBC"), std::string::npos) << message;
        EXPECT_EQ(message.find("Password=exist"), std::string::npos) << message;
        EXPECT_EQ(message.find("PWD=exist"), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.Connected());
}

TEST(DatabaseTimeouts, OdbcStatementOnAServerThatStopsAnsweringEnds) {
    if (!UseFreeTdsDriver()) GTEST_SKIP() << "FreeTDS ODBC driver not installed";
    SilentPeer peer(SilentPeer::kAfterLogIn);
    TADOConnection connection;
    connection.SetConnectionString("Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(peer.Port()) +
                                   ";Initial Catalog=Tollmere;User ID=sa;Password=exist");
    connection.SetConnectionTimeout(5);
    connection.SetCommandTimeout(1);
    connection.Open();
    TADODataSet ds(connection);
    ds.SetCommandText("SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0");
    ds.SetTableName("TollmereUsers");
    try {
        ds.Open();
        ADD_FAILURE() << "a server that never answers let the statement through";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Timeout expired"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ds.Active());
}

// A server that stops answering costs a caller no more than the setting for
// the step where it stopped, though FreeTDS itself waits a timed-out statement
// out twice; a connection given up on fails its next statement at once.
TEST(DatabaseTimeouts, OdbcWaitsForASilentServerEndWithinTheirOwnSetting) {
    if (!UseFreeTdsDriver()) GTEST_SKIP() << "FreeTDS ODBC driver not installed";
    const struct {
        const char* what;
        SilentPeer::Silence silence;
        int loginSeconds, querySeconds;
        const char* failure;  // the step that gave up
        int bound;            // the setting that bounds the wait
    } cases[] = {
        {"no answer to the log-in", SilentPeer::kFromTheStart, 1, 3, "Cannot connect through ODBC", 1},
        {"no answer after the log-in", SilentPeer::kAfterLogIn, 3, 1, "Cannot run", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SilentPeer peer(c.silence);
        TADOConnection connection;
        connection.SetConnectionString("Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(peer.Port()) +
                                       ";Initial Catalog=Tollmere;User ID=sa;Password=exist");
        connection.SetConnectionTimeout(c.loginSeconds);
        connection.SetCommandTimeout(c.querySeconds);
        TADODataSet ds(connection);
        ds.SetCommandText("SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0");
        ds.SetTableName("TollmereUsers");
        const Clock::time_point start = Clock::now();
        try {
            ds.Open();
            ADD_FAILURE() << "a server that never answers let the call through";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Timeout expired"), std::string::npos) << e.what();
        }
        if (connection.Connected()) {
            EXPECT_THROW(ds.Open(), EDatabaseError);
        }
        EXPECT_LT(SecondsSince(start), 1.5 * c.bound);
    }
}

// Another process's writer holds the file's write lock; ours gives up after
// the connection's command time-out instead of waiting on. (The SQLite ODBC
// driver keeps its own lock wait, so this runs on the direct path only.)
TEST(DatabaseTimeouts, SqliteWriterGivesUpOnAHeldLock) {
    TestDatabase db;
    db.Exec("INSERT INTO TollmereUsers (UserName) VALUES ('a')");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.File().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    TADOConnection connection;
    connection.SetConnectionString(db.ConnectionString(DbPath::kSqliteDirect));
    connection.SetCommandTimeout(1);
    TADODataSet ds(connection);
    ds.SetCommandText("SELECT * FROM [TollmereUsers]");
    ds.SetTableName("TollmereUsers");
    ds.Open();
    ASSERT_TRUE(ds.Locate("UserName", "a"));  // readers are not held up
    ds.Edit();
    ds.FieldByName("SessionID").SetAsString("x");
    try {
        ds.Post();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    // Once the lock is free the same connection writes again.
    ds.Edit();
    ds.FieldByName("SessionID").SetAsString("y");
    ds.Post();
    EXPECT_EQ(db.Scalar("SELECT SessionID FROM TollmereUsers"), "y");
}

// Writers that queue while another waits for a held lock give up within their
// own time-out: the time in the queue counts against it, and a commit made for
// the whole queue stops waiting for the lock when its oldest writer must.
TEST(DatabaseTimeouts, SqliteWritersQueuedBehindALockWaitEndWithinTheirTimeOut) {
    constexpr int kSeconds = 2;
    TestDatabase db;
    db.Exec("INSERT INTO TollmereUsers (UserName) VALUES ('a')");
    struct Writer {
        int delayMs;
        std::unique_ptr<DbBackend> backend;
        double waited;
        std::string error;
    };
    // The later three arrive while the first waits for the lock.
    std::vector<Writer> writers;
    for (int delayMs : {0, 500, 500, 500})
        writers.push_back({delayMs, OpenSqliteBackend(db.File(), DbTimeouts{1, kSeconds}), 0, ""});

    WriteLockHolder holder(db.File());
    std::vector<std::thread> threads;
    for (Writer& w : writers) {
        threads.emplace_back([&w] {
            std::this_thread::sleep_for(std::chrono::milliseconds(w.delayMs));
            const Clock::time_point start = Clock::now();
            try {
                w.backend->Execute("UPDATE TollmereUsers SET SessionID = ?", {std::string("x")});
            } catch (const EDatabaseError& e) {
                w.error = e.what();
            }
            w.waited = SecondsSince(start);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Writer& w : writers) {
        EXPECT_NE(w.error, "") << "a writer got through a held lock";
        EXPECT_LT(w.waited, 1.5 * kSeconds) << w.error;
    }
}

// Opening a file that another process holds locked waits for the lock as
// long as the query time-out, whatever it is: not a fixed span of its own.
TEST(DatabaseTimeouts, SqliteOpenWaitsForALockAsLongAsTheQueryTimeOut) {
    const struct {
        const char* what;
        int querySeconds;
        int heldSeconds;  // 0: longer than the wait
        bool opens;
    } cases[] = {
        {"short time-out", 2, 0, false},
        {"time-out above 30 s, lock held past 30 s", 40, 31, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        auto holder = std::make_unique<SqliteLockHolder>(db.File());
        std::thread release;
        if (c.heldSeconds > 0)
            release = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(c.heldSeconds));
                holder.reset();
            });
        const Clock::time_point start = Clock::now();
        std::string error;
        try {
            OpenSqliteBackend(db.File(), DbTimeouts{1, c.querySeconds})->Query("SELECT count(*) FROM TollmereUsers", {});
        } catch (const EDatabaseError& e) {
            error = e.what();
        }
        const double waited = SecondsSince(start);
        if (release.joinable()) release.join();
        if (c.opens) {
            EXPECT_EQ(error, "");
            EXPECT_GE(waited, c.heldSeconds - 1);
        } else {
            EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
            EXPECT_LT(waited, c.querySeconds + 3.0) << error;  // a margin for a busy machine
        }
    }
}

}  // namespace
