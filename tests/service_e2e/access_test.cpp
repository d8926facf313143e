// Who may call what: the set-up state without a session, and the refusals once
// an administrator exists.
#include "e2e_fixture.h"

namespace {

using Access = E2E;

// The exact refusal texts. SetDatabaseConfig uses its own wording, kSetUpNotAdmin, which has no
// final period.
const char* kInvalid = "SessionID invalid";
const char* kNotAdmin = "SessionID valid - but did not belong to an administrator.";
const char* kSetUpNotAdmin = "SessionID was valid - but does not belong to an administrator";

TEST_P(Access, AFreshServiceIsSetUpWithoutASession) {
    auto s = Fresh();
    // With no configuration file yet, an empty session is accepted.
    SoapReply test = s->Call("TestDatabaseConfig", Param("ASessionID", ""));
    EXPECT_EQ(test.Text("ConfigFileExists"), "false") << test.body;
    EXPECT_EQ(test.Text("Success"), "false");
    EXPECT_EQ(test.Text("ErrorMessage"), "");
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "false");
    EXPECT_EQ(s->Call("PingService").Return(), "true");

    SoapReply set = s->Call("SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) +
                                                     Param("NewDataSourceType", s->CandidateType()));
    EXPECT_EQ(set.Text("Success"), "true") << set.body;
    EXPECT_EQ(set.Text("ConfigFileExists"), "true");
    EXPECT_EQ(set.Text("ConnectionString"), s->StoredConnectionString());
    // The set call reports zkdstUNKNOWN even though a type was sent; the later TestDatabaseConfig
    // reports the stored type.
    EXPECT_EQ(set.Text("DBDataSourceType"), "zkdstUNKNOWN");
    EXPECT_EQ(set.Text("ErrorMessage"), "");

    // Configured but without an administrator: still open, also to an unknown session.
    SoapReply add = s->Call("AddTollmereUserRecord",
                            RecordParam({0, true, "root", "pw", "root@example.org"}) + Param("ASessionID", "{NOPE}"));
    // PrimaryKeyValue must equal the id the database gave the new row.
    EXPECT_EQ(add.Text("Success"), "true") << add.body;
    EXPECT_EQ(add.Text("PrimaryKeyValue"), s->Scalar("SELECT TollmereUserID FROM TollmereUsers WHERE UserName='root'"));
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "true");
    // Now that an administrator exists, TestDatabaseConfig is called with that administrator's
    // session.
    SoapReply tested = s->Call("TestDatabaseConfig", Param("ASessionID", s->LogIn("root", "pw")));
    EXPECT_EQ(tested.Text("Success"), "true") << tested.body;
    EXPECT_EQ(tested.Text("ConnectionString"), s->StoredConnectionString());
    EXPECT_EQ(tested.Text("DBDataSourceType"), s->CandidateType());
}

TEST_P(Access, GuardedOperationsRefuseAllButAnAdministrator) {
    auto s = Fresh();
    s->Configure();
    int admin = s->AddUser({0, true, "root", "pw", "r@x"});
    std::string adminSession = s->LogIn("root", "pw");
    int bob = s->AddUser({0, false, "bob", "bw", "b@x"}, adminSession);
    std::string bobSession = s->LogIn("bob", "bw");
    // A fingerprint of every account row, compared after the refusals to show that none of them
    // changed anything.
    std::string rows = s->Scalar("SELECT group_concat(UserName||PasswordHash||IsAdministrator||Deleted) FROM TollmereUsers");

    // Edit and delete both target bob, renaming him and granting the flag, so any call that got
    // through would show in the rows.
    UserFields target{bob, true, "mallory", "m", "m@x"};
    const std::string record = RecordParam(target);
    // A name of its own, which the edit of bob does not then find taken.
    const std::string added = RecordParam({0, true, "trudy", "t", "t@x"});
    const struct {
        const char* op;
        std::string params;
    } ops[] = {
        {"TestDatabaseConfig", ""},
        {"SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) + Param("NewDataSourceType", s->CandidateType())},
        {"AddTollmereUserRecord", added},
        {"EditTollmereUserRecord", record},
        {"DeleteTollmereUserRecord", record},
        {"GetTollmereUserRecord", Param("ATollmereUserID", std::to_string(admin))},
        {"GetAllAdministrators", ""},
    };
    const struct {
        const char* what;
        std::string session;
        bool valid;
    } sessions[] = {{"no session", "", false},
                    {"unknown session", "{00000000-0000-0000-0000-000000000000}", false},
                    {"non-administrator", bobSession, true}};
    // Seven operations times three callers give 21 refused calls.
    for (const auto& op : ops) {
        for (const auto& session : sessions) {
            SCOPED_TRACE(std::string(op.op) + " with " + session.what);
            SoapReply r = s->Call(op.op, op.params + Param("ASessionID", session.session));
            bool setUpText = std::string(op.op) == "SetDatabaseConfig";
            // A missing or unknown session gets kInvalid; bob's valid session gets the
            // not-administrator text, in SetDatabaseConfig's own wording for that call.
            std::string expected = !session.valid ? kInvalid : setUpText ? kSetUpNotAdmin : kNotAdmin;
            EXPECT_EQ(r.Text("ErrorMessage"), expected) << r.body;
            EXPECT_EQ(r.Text("Success"), "false");
            if (setUpText) {
                // A refused SetDatabaseConfig reports ConfigFileExists false, while a refused
                // TestDatabaseConfig reports true.
                EXPECT_EQ(r.Text("ConfigFileExists"), "false");
            } else if (std::string(op.op) == "TestDatabaseConfig") {
                EXPECT_EQ(r.Text("ConfigFileExists"), "true");
            } else if (std::string(op.op) == "GetAllAdministrators") {
                // A refused listing reports zero records.
                EXPECT_EQ(r.Text("NumRecords"), "0");
            }
        }
    }
    EXPECT_EQ(s->Scalar("SELECT group_concat(UserName||PasswordHash||IsAdministrator||Deleted) FROM TollmereUsers"),
              rows);
    // The administrator's own session passes every rule.
    for (const auto& op : ops) {
        if (std::string(op.op) == "DeleteTollmereUserRecord") continue;
        SoapReply r = s->Call(op.op, op.params + Param("ASessionID", adminSession));
        EXPECT_EQ(r.Text("Success"), "true") << op.op << ": " << r.body;
    }
}

// Each test runs once per database path, and PathName names each instance.
INSTANTIATE_TEST_SUITE_P(BothPaths, Access, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
