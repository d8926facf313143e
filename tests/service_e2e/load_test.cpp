// 100 clients at once on loopback, each with its own account, for a bounded
// number of rounds: every call answers and every write persists.
#include "e2e_fixture.h"

#include "datetime.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace platform::datetime;

namespace {

// kClients threads each run kRounds rounds of log-in, renew and read.
constexpr int kClients = 100;
constexpr int kRounds = 5;
// With the 5 ms pause between attempts, one call waits at least 2 s in total before it gives up on
// 500 answers.
constexpr int kAttempts = 400;  // per call, while the web-module limit answers 500

// These references are shared by every client thread: problems is guarded by lock, and limited
// counts 500 answers without a lock.
struct Client {
    const ServiceUnderTest& s;
    std::mutex& lock;
    std::vector<std::string>& problems;
    std::atomic<int>& limited;

    void Problem(const std::string& text) {
        std::lock_guard guard(lock);
        problems.push_back(text);
    }
    // A call that answered with a result; nullopt after a fault, no answer, or too many 500s.
    std::optional<SoapReply> Call(const std::string& op, const std::string& params) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            SoapReply r = s.Call(op, params);
            // A 500 is counted and retried. Any other non-200 status or a SOAP fault is reported
            // once and ends the call.
            if (r.status == 500) {
                ++limited;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (r.status != 200 || r.IsFault()) {
                Problem(op + " answered " + std::to_string(r.status) + ": " + r.body.substr(0, 300));
                return std::nullopt;
            }
            return r;
        }
        Problem(op + " met the web-module limit on every attempt");
        return std::nullopt;
    }
    // Answers the session identifier of the last log-in, "" on a failure.
    std::string Run(int i, const std::string& adminSession) {
        const std::string name = "load" + std::to_string(i), password = "p" + std::to_string(i);
        auto added = Call("AddTollmereUserRecord",
                          RecordParam({0, true, name, password, name + "@x"}) + Param("ASessionID", adminSession));
        // The comma operator records the problem and then returns "", which later fails the
        // session comparison for this client.
        if (!added || added->Text("Success") != "true") return Problem(name + " not added: " + (added ? added->Text("ErrorMessage") : "")), "";
        const std::string id = added->Text("PrimaryKeyValue");
        std::string session;
        // Each round logs in again, so the session identifier changes. Only the last one is
        // returned, and it must match what the database stores.
        for (int round = 0; round < kRounds; ++round) {
            auto login = Call("GetSessionIDLogIn", Param("ATollmereUserName", name) + Param("APassword", password));
            if (!login || login->Text("Success") != "true") return Problem(name + " could not log in"), "";
            session = login->Text("SessionID");
            auto renew = Call("RenewSession", Param("ASessionID", session));
            if (!renew || renew->Return() != "true") return Problem(name + " could not renew"), "";
            auto get = Call("GetTollmereUserRecord", Param("ATollmereUserID", id) + Param("ASessionID", session));
            // The name is checked against the client's own, which catches a reply that carries
            // another client's account.
            if (!get || get->Text("Success") != "true" ||
                std::string(get->Child(get->Part("ATollmereUserRecord"), "TollmereUserName").text().get()) != name)
                return Problem(name + " could not read its account"), "";
        }
        return session;
    }
};

class Load : public testing::TestWithParam<DbPath> {};

TEST_P(Load, HundredClientsAddLogInRenewAndReadTheirOwnAccounts) {
    if (GetParam() == DbPath::kOdbc && !UseSqliteOdbcDriver())
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    // The clock is set by hand because this test does not use the E2E fixture.
    SetTestClock(EncodeDateTime({2026, 12, 14, 10, 0, 0, 0}));
    {
        ServiceUnderTest s(GetParam());
        s.Configure();
        s.AddUser({0, true, "root", "pw", "r@x"});
        const std::string adminSession = s.LogIn("root", "pw");

        std::mutex lock;
        std::vector<std::string> problems;
        std::atomic<int> limited{0};
        std::vector<std::string> lastSession(kClients);
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back([&, i] { lastSession[i] = Client{s, lock, problems, limited}.Run(i, adminSession); });
        for (auto& t : threads) t.join();

        // Records how often the limit answered 500, as a property in the test output.
        RecordProperty("answers_of_the_web_module_limit", limited.load());
        // Only the first ten problems are printed one by one; the count check below still covers
        // all of them.
        for (size_t i = 0; i < problems.size() && i < 10; ++i) ADD_FAILURE() << problems[i];
        EXPECT_EQ(problems.size(), 0u);
        EXPECT_EQ(s.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName LIKE 'load%'"), std::to_string(kClients));
        for (int i = 0; i < kClients; ++i) {
            const std::string name = "load" + std::to_string(i);
            // A single query checks both that there is exactly one row and that its SessionID
            // equals the client's last session, for example "1|" followed by the session.
            EXPECT_EQ(s.Scalar("SELECT count(*)||'|'||SessionID FROM TollmereUsers WHERE UserName='" + name + "'"),
                      "1|" + lastSession[i]) << name;
        }
        // The expected count is kClients plus one for root.
        EXPECT_EQ(s.Call("GetAllAdministrators", Param("ASessionID", adminSession)).Text("NumRecords"),
                  std::to_string(kClients + 1));
    }
    SetTestClock(std::nullopt);
}

// These names are the same as those PathName gives.
INSTANTIATE_TEST_SUITE_P(BothPaths, Load, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc),
                         [](const auto& info) { return info.param == DbPath::kSqliteDirect ? "Access" : "Odbc"; });

}  // namespace
