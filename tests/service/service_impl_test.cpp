/*
 * Tests TTollmereServiceImpl's building blocks: the 16-digit password hash, session identifiers,
 * session length, and the session and set-up checks against a real database on both paths. Each
 * instance is created after the configuration, rows and clock it should see are in place. An
 * unreachable database makes the session checks answer false. A bad data source type makes the
 * set-up rule and AnAdminExists throw. PingService answers true in both cases.
 */
#include "service_fixture.h"

#include "haval.h"
#include "tollmere_service_impl.h"

#include <regex>
#include <set>

using namespace platform::datetime;
using namespace platform::haval;
using namespace tollmere;

namespace {

// One millisecond as a fraction of a day: TDateTime counts days, so 86,400,000 ms make 1.0.
const TDateTime kMs = 1.0 / 86400000;
const std::string kAdminId = "{AAAAAAAA-0000-4000-8000-000000000001}";
const std::string kUserId = "{BBBBBBBB-0000-4000-8000-000000000002}";

// Hashes with HAVAL and writes the first 8 digest bytes in reverse order, d[7] first, as 16
// upper-case hex digits. This is the form HashPassword's answers are compared with.
std::string HavalHex(const std::string& bytes) {
    TDCP_haval h;
    uint8_t d[32];
    h.Init();
    h.Update(bytes.data(), bytes.size());
    h.Final(d);
    char hex[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(hex + 2 * i, 3, "%02X", d[7 - i]);
    return hex;
}

}  // namespace

TEST(PasswordHash, KnownValuesAndCodePage) {
    TTollmereServiceImpl s;
    // The empty password is asserted to hash to sixteen zeros.
    EXPECT_EQ(s.HashPassword(""), "0000000000000000");
    EXPECT_EQ(s.HashPassword("abc"), "E64C6646C6614F1F");
    EXPECT_EQ(s.HashPassword("abc"), s.HashPassword("abc"));  // the hasher is reusable
    // Text the old servers' code page holds hashes as those bytes...
    EXPECT_EQ(s.HashPassword("caf\xC3\xA9"), HavalHex("caf\xE9"));
    // ...other text as its UTF-8 bytes, so two such passwords never collide.
    EXPECT_EQ(s.HashPassword("\xD0\xBF\xD0\xB0"), HavalHex("\xD0\xBF\xD0\xB0"));
    EXPECT_NE(s.HashPassword("\xD0\xBF\xD0\xB0"), s.HashPassword("\xD0\xB0\xD0\xBF"));
}

TEST(SessionIdentifier, IsAnUpperCaseGuidInBraces) {
    TTollmereServiceImpl s;
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string id = s.CreateSessionID();
        // 38 characters = 32 hex digits, 4 hyphens and 2 braces.
        ASSERT_EQ(id.size(), 38u);
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // A hundred calls must give a hundred distinct IDs.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(SessionEnd, IsThirtyMinutesLater) {
    TDateTime start = EncodeDateTime({2026, 12, 14, 23, 45, 0, 0});
    // 23:45 plus thirty minutes crosses midnight into the next day.
    EXPECT_EQ(DecodeDateTime(SessionEnd(start)), (DateTimeFields{2026, 12, 15, 0, 15, 0, 0}));
}

using SessionChecks = ServiceFixture;

TEST_P(SessionChecks, LiveUntilTheEndInstantAndNotAMillisecondLater) {
    Configure();
    // 10.0/1440 is ten minutes as a fraction of a day.
    TDateTime end = NowUTC() + 10.0 / 1440;
    AddAccount("admin", true, kAdminId, end);
    AddAccount("user", false, kUserId, end);
    // A session ID of "0" whose expiry, 0.0, lies long before the clock.
    AddAccount("ended", true, "0", 0.0);
    AddAccount("gone", true, "{CCCCCCCC-0000-4000-8000-000000000003}", end, /*deleted=*/true);

    struct Case { TDateTime now; std::string id; bool valid, admin; };
    // Sessions are valid exactly at the end instant and invalid one millisecond later. Deleted
    // accounts and empty or unknown IDs are never valid.
    const Case cases[] = {
        {end, kAdminId, true, true},
        {end + kMs, kAdminId, false, false},
        {end, kUserId, true, false},
        {end + kMs, kUserId, false, false},
        {end - 1, "0", false, false},
        {end, "", false, false},
        {end, "{CCCCCCCC-0000-4000-8000-000000000003}", false, false},
        {end, "unknown", false, false},
    };
    for (const auto& c : cases) {
        SetTestClock(c.now);
        TTollmereServiceImpl s;
        EXPECT_EQ(s.IsSessionValid(c.id), c.valid) << c.id << " at " << c.now;
        EXPECT_EQ(s.IsAdminSession(c.id), c.admin) << c.id << " at " << c.now;
    }
    // The checks only read.
    EXPECT_EQ(db_.Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName = 'ended'"), "0");
}

TEST_P(SessionChecks, RefuseWhenTheDatabaseCannotBeReached) {
    // The database cannot be opened. The session checks answer false instead of throwing, and Ping
    // still answers.
    WriteRawConfig("ZKConnStr=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/x.mdb;\r\nDSType=1\r\n");
    TTollmereServiceImpl s;
    EXPECT_FALSE(s.IsSessionValid(kAdminId));
    EXPECT_FALSE(s.IsAdminSession(kAdminId));
    EXPECT_TRUE(s.PingService());
}

TEST_P(SessionChecks, SetUpRuleFollowsTheServiceState) {
    TDateTime end = NowUTC() + 1;
    std::string message = "stale";
    {
        // With no configuration file, set-up is allowed for any ID and the message is cleared.
        TTollmereServiceImpl s;  // no configuration file: anything goes
        EXPECT_TRUE(s.IsSetUpAllowed("", message));
        EXPECT_EQ(message, "");
        EXPECT_TRUE(s.IsSetUpAllowed("whatever", message));
        EXPECT_FALSE(s.AnAdminExists());
    }
    Configure();
    AddAccount("user", false, kUserId, end);
    // A deleted administrator does not count, so set-up stays open until a live one exists.
    AddAccount("old admin", true, "", 0, /*deleted=*/true);
    {
        TTollmereServiceImpl s;  // configured, no administrator that is not deleted
        EXPECT_FALSE(s.AnAdminExists());
        EXPECT_TRUE(s.IsSetUpAllowed("", message));
    }
    AddAccount("admin", true, kAdminId, end);
    struct Case { std::string id; bool allowed; std::string message; };
    const Case cases[] = {
        {kAdminId, true, ""},
        {kUserId, false, "SessionID was valid - but does not belong to an administrator"},
        {"", false, "SessionID invalid"},
        {"unknown", false, "SessionID invalid"},
    };
    for (const auto& c : cases) {
        TTollmereServiceImpl s;
        EXPECT_TRUE(s.AnAdminExists());
        // Reset before each case to show that IsSetUpAllowed always writes the message, clearing
        // it when set-up is allowed.
        message = "stale";
        EXPECT_EQ(s.IsSetUpAllowed(c.id, message), c.allowed) << c.id;
        EXPECT_EQ(message, c.message) << c.id;
    }
}

TEST_P(SessionChecks, BrokenConfigurationFailsTheSetUpRuleButNotPing) {
    // DSType=7 is not a type the data module applies.
    WriteRawConfig("ZKConnStr=" + ConnectionString() + "\r\nDSType=7\r\n");
    TTollmereServiceImpl s;
    std::string message;
    EXPECT_THROW(s.IsSetUpAllowed("", message), std::runtime_error);
    EXPECT_THROW(s.AnAdminExists(), std::runtime_error);
    EXPECT_TRUE(s.PingService());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SessionChecks, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);
