// A SQL Server that accepts connections and never answers costs each call the
// log-in time-out, one that stops answering after the log-in the query
// time-out; so more such calls than the host has workers do not stall it.
#include "e2e_fixture.h"
#include "silent_peer.h"

#include <stdlib.h>

#include <thread>
#include <vector>

namespace {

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

}  // namespace
