// Log-in, renewal and termination of sessions, with the clock pinned.
#include "e2e_fixture.h"

#include "datetime.h"

#include <regex>

namespace {

using Sessions = E2E;

// An administrator call that tells whether a session is still live.
std::string Check(const ServiceUnderTest& s, const std::string& session) {
    SoapReply r = s.Call("GetAllAdministrators", Param("ASessionID", session));
    return r.Text("Success") == "true" ? "live" : r.Text("ErrorMessage");
}

TEST_P(Sessions, LogInAnswersOnlyTheRightPassword) {
    auto s = Fresh();
    s->Configure();
    int root = s->AddUser({0, true, "root", "pw", "r@x"});
    int bob = s->AddUser({0, false, "bob", "bw", "b@x"}, s->LogIn("root", "pw"));
    const struct {
        const char *name, *password;
        bool ok;
        int id;
        const char* admin;
    } cases[] = {{"root", "pw", true, root, "true"}, {"bob", "bw", true, bob, "false"},
                 {"root", "PW", false, 0, "false"},  {"root", "", false, 0, "false"},
                 {"nobody", "pw", false, 0, "false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        SoapReply r = s->Call("GetSessionIDLogIn", Param("ATollmereUserName", c.name) + Param("APassword", c.password));
        EXPECT_EQ(r.Text("Success"), c.ok ? "true" : "false") << r.body;
        EXPECT_EQ(r.Text("TollmereUserID"), std::to_string(c.id));
        EXPECT_EQ(r.Text("IsAdmin"), c.admin);
        std::string id = r.Text("SessionID");
        if (c.ok) {
            EXPECT_TRUE(std::regex_match(id, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})"))) << id;
            EXPECT_EQ(s->Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName='" + std::string(c.name) + "'"), id);
            EXPECT_EQ(s->Scalar("SELECT DateTimeSessionExpires FROM TollmereUsers WHERE UserName='" +
                                std::string(c.name) + "'").substr(0, 19), "2026-12-14 10:30:00");
        } else {
            EXPECT_EQ(id, "");
        }
    }
}

TEST_P(Sessions, ASecondLogInEndsTheFirstAndTerminateEndsItForGood) {
    auto s = Fresh();
    s->Configure();
    s->AddUser({0, true, "root", "pw", "r@x"});
    std::string first = s->LogIn("root", "pw");
    std::string second = s->LogIn("root", "pw");
    EXPECT_NE(first, second);
    EXPECT_EQ(Check(*s, first), "SessionID invalid");
    EXPECT_EQ(Check(*s, second), "live");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", first)).Return(), "false");

    // Ending an identifier no row holds changes nothing.
    SoapReply none = s->Call("TerminateSession", Param("ASessionID", "{NOT-HELD}"));
    EXPECT_EQ(none.status, 200);
    EXPECT_FALSE(none.IsFault()) << none.body;
    EXPECT_EQ(Check(*s, second), "live");

    EXPECT_FALSE(s->Call("TerminateSession", Param("ASessionID", second)).IsFault());
    EXPECT_EQ(s->Scalar("SELECT SessionID FROM TollmereUsers"), "0");
    EXPECT_EQ(Check(*s, second), "SessionID invalid");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", second)).Return(), "false");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", "0")).Return(), "false");
    EXPECT_EQ(Check(*s, "0"), "SessionID invalid");
}

TEST_P(Sessions, RenewalWorksUpToTheExpiryInstantAndNotAMillisecondLater) {
    auto s = Fresh();
    s->Configure();
    s->AddUser({0, true, "root", "pw", "r@x"});
    std::string session = s->LogIn("root", "pw");  // at 10:00, so it ends at 10:30
    auto at = [](int h, int m, int ms) { return EncodeDateTime({2026, 12, 14, h, m, 0, ms}); };
    auto expires = [&] { return s->Scalar("SELECT DateTimeSessionExpires FROM TollmereUsers").substr(0, 23); };

    SetTestClock(at(10, 30, 0));
    EXPECT_EQ(Check(*s, session), "live");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", session)).Return(), "true");
    EXPECT_EQ(expires(), "2026-12-14 11:00:00.000");
    EXPECT_EQ(s->Scalar("SELECT DateTimeSessionCreated FROM TollmereUsers").substr(0, 19), "2026-12-14 10:00:00");

    SetTestClock(at(11, 0, 1));
    EXPECT_EQ(Check(*s, session), "SessionID invalid");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", session)).Return(), "false");
    EXPECT_EQ(expires(), "2026-12-14 11:00:00.000");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Sessions, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
