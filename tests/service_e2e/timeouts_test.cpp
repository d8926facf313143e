// A SQL Server that accepts connections and never answers costs each call the
// log-in time-out, one that stops answering after the log-in the query
// time-out; so more such calls than the host has workers do not stall it.
// A database file that another process holds locked costs each open the
// query time-out, as any statement.
#include "e2e_fixture.h"
#include "silent_peer.h"
#include "sqlite_lock_holder.h"

#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

TEST(DatabaseTimeouts, ASilentSqlServerNeitherHoldsCallsNorStallsTheHost) {
    if (!UseFreeTdsDriver()) GTEST_SKIP() << "FreeTDS ODBC driver not installed";
    setenv("TOLLMERE_DB_LOGIN_TIMEOUT", "1", 1);
    setenv("TOLLMERE_DB_QUERY_TIMEOUT", "1", 1);
    const struct {
        SilentPeer::Silence silence;
        const char* answer;  // how every SetDatabaseConfig answer begins
    } cases[] = {
        {SilentPeer::kFromTheStart, "false Cannot connect through ODBC"},
        {SilentPeer::kAfterLogIn, "false Cannot list the tables: Timeout expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        SilentPeer peer(c.silence);
        ServiceUnderTest s(DbPath::kOdbc);
        const std::string candidate = "Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(peer.Port()) +
                                      ";Initial Catalog=Tollmere;User ID=sa;Password=exist";
        constexpr int kCallers = 30;  // more than the host's 25 workers
        std::vector<std::string> answers(kCallers);
        std::vector<std::thread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&, i] {
                SoapReply r = s.Call("SetDatabaseConfig", Param("NewConnectionString", candidate) +
                                                              Param("NewDataSourceType", "zkdstSQLServer") +
                                                              Param("ASessionID", ""));
                answers[i] = r.Text("Success") + " " + r.Text("ErrorMessage");
            });
        }
        EXPECT_EQ(s.Call("PingService").Return(), "true");
        for (auto& caller : callers) caller.join();
        for (const std::string& a : answers) {
            EXPECT_EQ(a.rfind(c.answer, 0), 0u) << a;
            EXPECT_EQ(a.find("exist"), std::string::npos) << a;  // the password stays out
        }
        EXPECT_EQ(s.ReadConfigBytes(), "<none>");
    }
    unsetenv("TOLLMERE_DB_LOGIN_TIMEOUT");
    unsetenv("TOLLMERE_DB_QUERY_TIMEOUT");
}

// A database that another process holds locked costs a call no more than the
// query time-out for each time it opens the database, and the call answers.
using LockedDatabase = E2E;

TEST_P(LockedDatabase, EveryCallEndsWithinTheQueryTimeOutOfEachOpen) {
    constexpr int kSeconds = 2;
    // For a busy machine; far below the waits of a lock-wait that ignores the setting.
    constexpr double kMarginSeconds = 8;
    setenv("TOLLMERE_DB_QUERY_TIMEOUT", std::to_string(kSeconds).c_str(), 1);
    // The SQLite ODBC driver meets the lock in its log-in, which this bounds.
    setenv("TOLLMERE_DB_LOGIN_TIMEOUT", std::to_string(kSeconds).c_str(), 1);
    auto s = Fresh();
    const bool access = GetParam() == DbPath::kSqliteDirect;
    // Stored by hand, not through the service, so the service holds no
    // connection to the file yet, kept from an earlier call: each call opens it.
    if (access) s->Exec("PRAGMA journal_mode = WAL");  // as the service left it
    s->WriteConfigBytes("ZKConnStr=" + s->StoredConnectionString() + "\r\nDSType=" + (access ? "1" : "2") + "\r\n");
    const std::string locked = access ? "database is locked" : "Timeout expired";
    const struct {
        const char* op;
        std::string params;
        const char* field;  // nullptr: the answer is a SOAP fault
        std::string text;   // what the answer or fault holds
        int opens;          // how often the call opens the database
    } cases[] = {
        {"AnAdminExists", "", nullptr, locked, 1},
        {"GetSessionIDLogIn", Param("ATollmereUserName", "root") + Param("APassword", "pw"), nullptr, locked, 1},
        // Both session checks make a data module, and each swallows its failure.
        {"GetAllAdministrators", Param("ASessionID", "x"), "ErrorMessage", "SessionID invalid", 2},
        {"TestDatabaseConfig", Param("ASessionID", ""), nullptr, locked, 1},
        {"SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) +
             Param("NewDataSourceType", s->CandidateType()) + Param("ASessionID", ""), "ErrorMessage", locked, 1},
    };
    {
        SqliteLockHolder holder(s->DbFile());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.op);
            const Clock::time_point start = Clock::now();
            SoapReply r = s->Call(c.op, c.params);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            EXPECT_EQ(r.status, 200) << r.body;
            const std::string text = c.field ? r.Text(c.field) : r.FaultString();
            EXPECT_EQ(r.IsFault(), c.field == nullptr) << r.body;
            EXPECT_NE(text.find(c.text), std::string::npos) << r.body;
            EXPECT_LT(seconds, c.opens * kSeconds + kMarginSeconds);
        }
    }
    // The lock gone, the same service answers again.
    SoapReply r = s->Call("AnAdminExists");
    EXPECT_FALSE(r.IsFault()) << r.body;
    EXPECT_EQ(r.Return(), "false");
    unsetenv("TOLLMERE_DB_QUERY_TIMEOUT");
    unsetenv("TOLLMERE_DB_LOGIN_TIMEOUT");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, LockedDatabase, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
