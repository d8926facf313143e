// Log-in, renewal and termination of sessions, with the clock pinned.
#include "e2e_fixture.h"

#include "datetime.h"

#include <functional>
#include <optional>
#include <regex>

using namespace platform::datetime;

namespace {

using Sessions = E2E;

// An administrator call that tells whether a session is still live.
std::string Check(const ServiceUnderTest& s, const std::string& session) {
    // Reports "live" when the administrator call succeeds; otherwise it returns the service's
    // ErrorMessage, which tests compare with "SessionID invalid".
    SoapReply r = s.Call("GetAllAdministrators", Param("ASessionID", session));
    return r.Text("Success") == "true" ? "live" : r.Text("ErrorMessage");
}

TEST_P(Sessions, LogInAnswersOnlyTheRightPassword) {
    auto s = Fresh();
    s->Configure();
    int root = s->AddUser({0, true, "root", "pw", "r@x"});
    // bob is added through root's session, so root must exist first; both returned ids are later
    // compared with TollmereUserID.
    int bob = s->AddUser({0, false, "bob", "bw", "b@x"}, s->LogIn("root", "pw"));
    // Failing cases expect id 0 and IsAdmin "false": wrong-case "PW", an empty password and an
    // unknown name.
    const struct {
        const char *name, *password;
        bool ok;
        int id;
        const char* admin;
    } cases[] = {{"root", "pw", true, root, "true"}, {"bob", "bw", true, bob, "false"},
                 {"root", "PW", false, 0, "false"},  {"root", "", false, 0, "false"},
                 {"nobody", "pw", false, 0, "false"}};
    for (const auto& c : cases) {
        // Labels each failure with name/password, so the failing row among the five cases can be
        // told apart.
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        SoapReply r = s->Call("GetSessionIDLogIn", Param("ATollmereUserName", c.name) + Param("APassword", c.password));
        EXPECT_EQ(r.Text("Success"), c.ok ? "true" : "false") << r.body;
        EXPECT_EQ(r.Text("TollmereUserID"), std::to_string(c.id));
        EXPECT_EQ(r.Text("IsAdmin"), c.admin);
        std::string id = r.Text("SessionID");
        if (c.ok) {
            // A session id must be upper-case hex in braces, in groups of 8, 4, 4, 4 and 12
            // digits.
            EXPECT_TRUE(std::regex_match(id, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})"))) << id;
            EXPECT_EQ(s->Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName='" + std::string(c.name) + "'"), id);
            // Keeping the first 19 characters drops fractional seconds; the expected value is
            // thirty minutes after the pinned log-in time.
            EXPECT_EQ(s->Scalar("SELECT DateTimeSessionExpires FROM TollmereUsers WHERE UserName='" +
                                std::string(c.name) + "'").substr(0, 19), "2026-12-14 10:30:00");
        } else {
            // A refused log-in answers an empty SessionID element, not a missing one, which Text
            // would report as "<missing SessionID>".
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
    // The second log-in overwrote the account's stored id, so the first id no longer matches any
    // row.
    EXPECT_EQ(Check(*s, first), "SessionID invalid");
    EXPECT_EQ(Check(*s, second), "live");
    // A refused renewal answers "false" as its return value, not a fault.
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", first)).Return(), "false");

    // Ending an identifier no row holds changes nothing.
    SoapReply none = s->Call("TerminateSession", Param("ASessionID", "{NOT-HELD}"));
    // An unknown identifier still gets HTTP 200 without a fault.
    EXPECT_EQ(none.status, 200);
    EXPECT_FALSE(none.IsFault()) << none.body;
    EXPECT_EQ(Check(*s, second), "live");

    EXPECT_FALSE(s->Call("TerminateSession", Param("ASessionID", second)).IsFault());
    // Termination stores "0" in place of the id, so the last two checks make sure "0" itself is
    // never accepted as a session.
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
    // Builds a timestamp on the pinned day with zero seconds; the millisecond argument lets the
    // test step one millisecond past expiry.
    auto at = [](int h, int m, int ms) { return EncodeDateTime({2026, 12, 14, h, m, 0, ms}); };
    // Keeping 23 characters includes milliseconds, so an expiry of exactly .000 is checked.
    auto expires = [&] { return s->Scalar("SELECT DateTimeSessionExpires FROM TollmereUsers").substr(0, 23); };

    // At exactly the expiry instant the session still counts as live, and renewal pushes expiry
    // thirty minutes past the clock, to 11:00.
    SetTestClock(at(10, 30, 0));
    EXPECT_EQ(Check(*s, session), "live");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", session)).Return(), "true");
    EXPECT_EQ(expires(), "2026-12-14 11:00:00.000");
    // Renewal leaves the creation time untouched.
    EXPECT_EQ(s->Scalar("SELECT DateTimeSessionCreated FROM TollmereUsers").substr(0, 19), "2026-12-14 10:00:00");

    // One millisecond after the renewed expiry, both the check and the renewal are refused, and
    // the stored expiry stays unchanged.
    SetTestClock(at(11, 0, 1));
    EXPECT_EQ(Check(*s, session), "SessionID invalid");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", session)).Return(), "false");
    EXPECT_EQ(expires(), "2026-12-14 11:00:00.000");
}

// Two calls on one fresh session, sent together; answers what went wrong, or "".
struct Race {
    const char* what;
    const char* property;  // where the test's record keeps the count of failed tries
    std::function<std::string(const ServiceUnderTest&, const std::string& session)> run;
};

std::string RenewRacingTerminate(const ServiceUnderTest& s, const std::string& session) {
    // std::optional is used because SoapReply has no default constructor; both are read only after
    // AtOnce returns.
    std::optional<SoapReply> renew, end;
    AtOnce([&] { renew = s.Call("RenewSession", Param("ASessionID", session)); },
           [&] { end = s.Call("TerminateSession", Param("ASessionID", session)); });
    // Fails if the identifier "0" written by termination has become a usable session.
    if (Check(s, "0") == "live") return "SessionID \"0\" is a live administrator session";
    // A termination that reported success must leave the session dead, whichever call the database
    // applied last.
    if (end->status == 200 && !end->IsFault() && Check(s, session) == "live") return "the ended session is live";
    return "";
}

SoapReply LogInAsRoot(const ServiceUnderTest& s) {
    return s.Call("GetSessionIDLogIn", Param("ATollmereUserName", "root") + Param("APassword", "pw"));
}

// "" when the log-in succeeded; otherwise what it answered.
std::string LogInFailure(const SoapReply& login) {
    if (login.Text("Success") == "true") return "";
    return "a log-in with the right password failed: " + (login.IsFault() ? login.FaultString() : login.body);
}

// The session passed in is the old one; terminating it must not break the log-in running
// alongside.
std::string OldTerminateRacingLogIn(const ServiceUnderTest& s, const std::string& session) {
    std::optional<SoapReply> end, login;
    AtOnce([&] { end = s.Call("TerminateSession", Param("ASessionID", session)); },
           [&] { login = LogInAsRoot(s); });
    if (std::string failure = LogInFailure(*login); !failure.empty()) return failure;
    if (Check(s, login->Text("SessionID")) != "live") return "the log-in answered Success but its session is not live";
    return "";
}

// Both succeed; the identifier posted last is the account's one live session.
std::string TwoLogInsRacing(const ServiceUnderTest& s, const std::string&) {
    std::optional<SoapReply> first, second;
    AtOnce([&] { first = LogInAsRoot(s); }, [&] { second = LogInAsRoot(s); });
    for (const SoapReply* login : {&*first, &*second})
        if (std::string failure = LogInFailure(*login); !failure.empty()) return failure;
    // Sums two bools, giving 0, 1 or 2; exactly one of the racing sessions may be live.
    const int live = (Check(s, first->Text("SessionID")) == "live") + (Check(s, second->Text("SessionID")) == "live");
    if (live != 1) return std::to_string(live) + " of the two sessions are live";
    return "";
}

constexpr int kTries = 200;

// Whichever order the database settles two writes of one row in, a session
// that was ended stays ended, a log-in with the right password succeeds, and
// an answered log-in stays live until another replaces it.
TEST_P(Sessions, CallsRacingOnOneSessionNeverReviveOrWipeIt) {
    auto s = Fresh();
    s->Configure();
    s->AddUser({0, true, "root", "pw", "r@x"});
    const Race races[] = {
        {"RenewSession racing TerminateSession", "renew_vs_terminate_failed", RenewRacingTerminate},
        {"an old session's TerminateSession racing a log-in", "old_terminate_vs_login_failed", OldTerminateRacingLogIn},
        {"two log-ins of one account", "two_logins_failed", TwoLogInsRacing}};
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        int failed = 0;
        std::string first;
        for (int i = 0; i < kTries; ++i) {
            // Each try logs in afresh, which gives the race a new session and replaces the
            // previous try's one.
            std::string problem = race.run(*s, s->LogIn("root", "pw"));
            if (problem.empty()) continue;
            // Only the first problem's text is kept; later ones just add to the count.
            if (++failed == 1) first = problem;
        }
        // Writes the failure count into the test report under the race's property name, even when
        // it is zero.
        RecordProperty(race.property, failed);
        EXPECT_EQ(failed, 0) << "failed " << failed << " of " << kTries << " tries, first: " << first;
    }
}

// Runs every Sessions test twice, once for each database path.
INSTANTIATE_TEST_SUITE_P(BothPaths, Sessions, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
