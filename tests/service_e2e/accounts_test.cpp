// Adding, editing, fetching, listing and removing accounts.
#include "e2e_fixture.h"

#include <map>
#include <optional>
#include <vector>

namespace {

using Accounts = E2E;

// What Started hands back: the service, the administrator's id, and a session logged in as that
// administrator.
struct Admin {
    std::unique_ptr<ServiceUnderTest> s;
    int id;
    std::string session;
};

// Configures the database, adds the administrator root without a session while set-up is still
// open, then logs root in.
Admin Started(std::unique_ptr<ServiceUnderTest> s) {
    s->Configure();
    int id = s->AddUser({0, true, "root", "pw", "r@x"});
    std::string session = s->LogIn("root", "pw");
    return {std::move(s), id, session};
}

TEST_P(Accounts, EditWithAnEmptyPasswordStoresTheEmptyHashAndKeepsTheSession) {
    auto [s, root, session] = Started(Fresh());
    int bob = s->AddUser({0, false, "bob", "bw", "b@x"}, session);
    std::string bobSession = s->LogIn("bob", "bw");
    // Using root's session, bob is renamed, made an administrator and given an empty password.
    SoapReply r = s->Call("EditTollmereUserRecord",
                          RecordParam({bob, true, "robert", "", "robert@x"}) + Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    // A successful edit reports -1 as PrimaryKeyValue, not the row's id.
    EXPECT_EQ(r.Text("PrimaryKeyValue"), "-1");
    // The row shows the new name, flag and mail, the hash stored for the empty password, and bob's
    // earlier session, left as it was.
    EXPECT_EQ(s->Scalar("SELECT UserName||'|'||IsAdministrator||'|'||PrimaryEMail||'|'||PasswordHash||'|'||SessionID "
                        "FROM TollmereUsers WHERE TollmereUserID=" + std::to_string(bob)),
              "robert|1|robert@x|0000000000000000|" + bobSession);
    // The empty password logs in, and that log-in stores a new session on the row.
    std::string robertSession = s->LogIn("robert", "");
    EXPECT_EQ(s->Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName='robert'"), robertSession);
}

TEST_P(Accounts, RemovedAndUnknownAccountsAreNotFound) {
    auto [s, root, session] = Started(Fresh());
    int gone = s->AddUser({0, false, "gone", "g", "g@x"}, session);
    std::string goneSession = s->LogIn("gone", "g");
    // Only the record's id is filled in for the delete; the other fields are left empty.
    SoapReply del = s->Call("DeleteTollmereUserRecord", RecordParam({gone, false, "", "", ""}) + Param("ASessionID", session));
    EXPECT_EQ(del.Text("Success"), "true") << del.body;
    // ifnull would show <null> for a NULL session, so the expected "1|" means the session became
    // an empty string.
    EXPECT_EQ(s->Scalar("SELECT Deleted||'|'||ifnull(SessionID,'<null>') FROM TollmereUsers WHERE TollmereUserID=" +
                        std::to_string(gone)), "1|");
    // A deleted account can neither log in nor renew its old session.
    EXPECT_EQ(s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "gone") + Param("APassword", "g")).Text("Success"),
              "false");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", goneSession)).Return(), "false");

    // A removed id and an id never used (9999) are checked alike.
    for (int id : {gone, 9999}) {
        for (const char* op : {"EditTollmereUserRecord", "DeleteTollmereUserRecord"}) {
            SCOPED_TRACE(std::string(op) + " of " + std::to_string(id));
            SoapReply r = s->Call(op, RecordParam({id, false, "x", "x", "x"}) + Param("ASessionID", session));
            EXPECT_EQ(r.Text("Success"), "false") << r.body;
            EXPECT_EQ(r.Text("ErrorMessage"), "Record not found");
        }
        SoapReply get = s->Call("GetTollmereUserRecord", Param("ATollmereUserID", std::to_string(id)) +
                                                             Param("ASessionID", session));
        EXPECT_EQ(get.Text("Success"), "false") << get.body;
        // Get reports failure with no message and -1 as the key.
        EXPECT_EQ(get.Text("ErrorMessage"), "");
        EXPECT_EQ(get.Text("PrimaryKeyValue"), "-1");
    }
    // The delete only marks the row; the row and its name stay.
    EXPECT_EQ(s->Scalar("SELECT UserName FROM TollmereUsers WHERE TollmereUserID=" + std::to_string(gone)), "gone");
}

// The refusal text for a name held by another live account.
std::string Taken(const std::string& name) {
    return "The user name \"" + name + "\" is already taken by another account; choose another name.";
}
const std::string kLastAdminDeleted =
    "Cannot delete the last administrator: without one, anyone could configure the service and create accounts. "
    "Make another account an administrator first.";
const std::string kLastAdminFlag =
    "Cannot take the administrator flag from the last administrator: without one, anyone could configure the "
    "service and create accounts. Make another account an administrator first.";

// Counts live accounts holding the name and returns the count as text, as Scalar gives it.
std::string LiveWithName(const ServiceUnderTest& s, const std::string& name) {
    return s.Scalar("SELECT count(*) FROM TollmereUsers WHERE Deleted = 0 AND UserName = '" + name + "'");
}

std::string NameOf(const ServiceUnderTest& s, int id) {
    return s.Scalar("SELECT UserName FROM TollmereUsers WHERE TollmereUserID = " + std::to_string(id));
}

// A name is refused where another account that is not deleted holds it, as
// the log-in tells names apart (here: letter case counts); the accounts
// removed before do not hold theirs.
TEST_P(Accounts, AnAddOrARenameOntoANameTakenByAnotherLiveAccountIsRefused) {
    auto [s, root, session] = Started(Fresh());
    s->AddUser({0, false, "bob", "b", "b@x"}, session);
    const int carol = s->AddUser({0, false, "carol", "c", "c@x"}, session);
    // Two removed accounts whose names should be free to take again.
    for (const char* removed : {"gone", "left"}) {
        const int id = s->AddUser({0, false, removed, "g", "g@x"}, session);
        s->Call("DeleteTollmereUserRecord", RecordParam({id, false, "", "", ""}) + Param("ASessionID", session));
    }
    const struct {
        const char* what;
        const char* op;
        int id;
        const char* name;
        bool success;
    } cases[] = {
        {"an add of a live account's name", "AddTollmereUserRecord", 0, "bob", false},
        {"an add of a removed account's name", "AddTollmereUserRecord", 0, "gone", true},
        {"an add of a name that differs in letter case", "AddTollmereUserRecord", 0, "Bob", true},
        {"a rename onto a live account's name", "EditTollmereUserRecord", carol, "bob", false},
        {"a rename onto the administrator's name", "EditTollmereUserRecord", carol, "root", false},
        {"an edit that keeps the account's own name", "EditTollmereUserRecord", carol, "carol", true},
        {"a rename onto a removed account's name", "EditTollmereUserRecord", carol, "left", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting rows first shows that a refused add stores nothing.
        const std::string before = s->Scalar("SELECT count(*) FROM TollmereUsers");
        SoapReply r = s->Call(c.op, RecordParam({c.id, false, c.name, "new", "new@x"}) + Param("ASessionID", session));
        EXPECT_EQ(r.Text("Success"), c.success ? "true" : "false") << r.body;
        EXPECT_EQ(r.Text("ErrorMessage"), c.success ? "" : Taken(c.name));
        // After every case exactly one live account holds the name: the old holder on refusal, the
        // new one on success.
        EXPECT_EQ(LiveWithName(*s, c.name), "1");
        if (!c.success) {
            EXPECT_EQ(s->Scalar("SELECT count(*) FROM TollmereUsers"), before);
            if (c.id != 0) {
                // A refused rename leaves carol's name unchanged.
                EXPECT_EQ(NameOf(*s, c.id), "carol");
            }
        }
    }
    // The log-in tells the two names apart as the check did.
    EXPECT_EQ(s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "Bob") + Param("APassword", "new")).Text("Success"),
              "true");
    EXPECT_EQ(s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "bob") + Param("APassword", "b")).Text("Success"),
              "true");
}

// Adds of one name at the same moment, each on its own connection: one is stored.
TEST_P(Accounts, SimultaneousAddsOfOneNameStoreItOnce) {
    auto [s, root, session] = Started(Fresh());
    // 20 simultaneous adds in each of 3 rounds, each round with a new name.
    constexpr int kAdds = 20, kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const std::string name = "twin" + std::to_string(round);
        // Each thread writes only its own slot in answers.
        std::vector<SoapReply> answers(kAdds, SoapReply(0, ""));
        AtOnce(kAdds, [&](int i) {
            answers[i] = s->Call("AddTollmereUserRecord", RecordParam({0, false, name, "pw" + std::to_string(i), "t@x"}) +
                                                              Param("ASessionID", session));
        });
        int stored = 0;
        for (const SoapReply& r : answers) {
            if (r.Text("Success") == "true") ++stored;
            else EXPECT_EQ(r.Text("ErrorMessage"), Taken(name)) << r.body;
        }
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(LiveWithName(*s, name), "1");
        // Records how many rows hold the name, deleted ones included; this is reported, not
        // checked.
        RecordProperty("stored_of_" + std::to_string(kAdds) + "_round" + std::to_string(round),
                       s->Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName = '" + name + "'"));
    }
}

// Accounts that already share a name, stored before names were checked: the
// log-in takes the first, as before; each can still be edited and removed.
TEST_P(Accounts, ExistingDuplicateNamesKeepWorking) {
    auto [s, root, session] = Started(Fresh());
    // Inserted directly, without the name check, so two live rows share "dup".
    s->Exec("INSERT INTO TollmereUsers (IsAdministrator, UserName, PasswordHash, PrimaryEMail, Deleted) VALUES "
            "(0, 'dup', 'E64C6646C6614F1F', 'first@x', 0), (0, 'dup', '0000000000000000', 'second@x', 0)");
    const int first = std::stoi(s->Scalar("SELECT min(TollmereUserID) FROM TollmereUsers WHERE UserName = 'dup'"));
    // Relies on the two inserted rows getting consecutive ids.
    const int second = first + 1;
    auto logIn = [&](const char* password) {
        SoapReply r = s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "dup") + Param("APassword", password));
        // Gives the logged-in account's id, or 0 when the log-in fails.
        return r.Text("Success") == "true" ? std::stoi(r.Text("TollmereUserID")) : 0;
    };
    EXPECT_EQ(logIn("abc"), first);
    // The empty password fails while the first row is live, yet it opens the second row once the
    // first is removed: only the first row with the name is tried.
    EXPECT_EQ(logIn(""), 0);

    // Keeping its own name passes, even though the first row, also live, holds the same name.
    SoapReply edit = s->Call("EditTollmereUserRecord",
                             RecordParam({second, false, "dup", "", "changed@x"}) + Param("ASessionID", session));
    EXPECT_EQ(edit.Text("Success"), "true") << edit.body;
    // Renaming root onto "dup" is refused, as for any taken name.
    SoapReply onto = s->Call("EditTollmereUserRecord", RecordParam({root, true, "dup", "pw", "r@x"}) +
                                                           Param("ASessionID", session));
    EXPECT_EQ(onto.Text("ErrorMessage"), Taken("dup")) << onto.body;

    SoapReply del = s->Call("DeleteTollmereUserRecord", RecordParam({first, false, "", "", ""}) +
                                                           Param("ASessionID", session));
    EXPECT_EQ(del.Text("Success"), "true") << del.body;
    EXPECT_EQ(logIn(""), second);
}

// What would leave no administrator that is not deleted is refused; anything
// else goes on as before.
TEST_P(Accounts, TheLastAdministratorCannotBeRemoved) {
    // The fourth case shows that when both rules apply, the taken-name refusal is reported rather
    // than the last-administrator one.
    const struct {
        const char* what;
        bool secondAdmin;
        const char* op;
        const char* target;  // root, other (the second administrator) or plain
        const char* name;    // the name an edit sends
        bool adminAfter;     // the flag an edit sends
        std::string error;   // "" for success
    } cases[] = {
        {"deleting oneself, the only administrator", false, "DeleteTollmereUserRecord", "root", "root", false,
         kLastAdminDeleted},
        {"taking one's own flag, the only administrator", false, "EditTollmereUserRecord", "root", "root", false,
         kLastAdminFlag},
        {"taking one's own flag and a new name", false, "EditTollmereUserRecord", "root", "newroot", false,
         kLastAdminFlag},
        {"taking one's own flag and a taken name", false, "EditTollmereUserRecord", "root", "plain", false,
         Taken("plain")},
        {"editing oneself, the flag kept", false, "EditTollmereUserRecord", "root", "root", true, ""},
        {"deleting an account that is no administrator", false, "DeleteTollmereUserRecord", "plain", "plain", false, ""},
        {"editing an account that is no administrator", false, "EditTollmereUserRecord", "plain", "plain", false, ""},
        {"deleting oneself while another administrator remains", true, "DeleteTollmereUserRecord", "root", "root",
         false, ""},
        {"taking one's own flag while another administrator remains", true, "EditTollmereUserRecord", "root", "root",
         false, ""},
        {"deleting the other administrator", true, "DeleteTollmereUserRecord", "other", "other", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new service, so changes from earlier cases do not carry over.
        auto [s, root, session] = Started(Fresh());
        std::map<std::string, int> ids{{"root", root}, {"plain", s->AddUser({0, false, "plain", "p", "p@x"}, session)}};
        if (c.secondAdmin) ids["other"] = s->AddUser({0, true, "other", "o", "o@x"}, session);
        const int id = ids.at(c.target);
        const std::string row = "SELECT IsAdministrator||'|'||Deleted FROM TollmereUsers WHERE TollmereUserID = " +
                                std::to_string(id);
        // The row's state before the call, so a refusal can be shown to leave the flag and the
        // deleted mark unchanged.
        const std::string before = s->Scalar(row);
        // A delete uses only the id; the name and flag are sent anyway.
        SoapReply r = s->Call(c.op, RecordParam({id, c.adminAfter, c.name, "pw", "x@x"}) + Param("ASessionID", session));
        EXPECT_EQ(r.Text("Success"), c.error.empty() ? "true" : "false") << r.body;
        EXPECT_EQ(r.Text("ErrorMessage"), c.error);
        if (!c.error.empty()) {
            EXPECT_EQ(s->Scalar(row), before);
        }
        // Every case, refused or not, leaves an administrator.
        EXPECT_EQ(s->Call("AnAdminExists").Return(), "true");
    }
}

// Two administrators, the only ones, remove each other at the same moment:
// one of the two calls is refused, and one administrator is left.
TEST_P(Accounts, TwoLastAdministratorsRemovingEachOtherLeaveOne) {
    auto [s, root, session] = Started(Fresh());
    const struct {
        const char* what;
        const char* property;
        const char* op;
    } races[] = {{"deleting each other", "delete_each_other_failed", "DeleteTollmereUserRecord"},
                 {"taking each other's flag", "unflag_each_other_failed", "EditTollmereUserRecord"}};
    // 50 races of each kind; pair keeps counting across both kinds, so no name repeats.
    constexpr int kTries = 50;
    std::string survivor = "root", survivorSession = session;
    int pair = 0;
    for (const auto& race : races) {
        SCOPED_TRACE(race.what);
        int failed = 0;
        std::string first;
        for (int i = 0; i < kTries; ++i, ++pair) {
            // Two new administrators; the one left from before steps down.
            const std::string a = "a" + std::to_string(pair), b = "b" + std::to_string(pair);
            const int idA = s->AddUser({0, true, a, "pw", "a@x"}, survivorSession);
            const int idB = s->AddUser({0, true, b, "pw", "b@x"}, survivorSession);
            const int leaving = std::stoi(s->Scalar("SELECT TollmereUserID FROM TollmereUsers WHERE UserName = '" +
                                                    survivor + "'"));
            // Removing the previous survivor leaves a and b as the only live administrators when
            // they race.
            s->Call("DeleteTollmereUserRecord", RecordParam({leaving, true, "", "", ""}) + Param("ASessionID", survivorSession));
            const std::string sessionA = s->LogIn(a, "pw"), sessionB = s->LogIn(b, "pw");
            std::optional<SoapReply> byA, byB;
            // Each deletes or unflags the other, with its own session, at the same moment.
            AtOnce([&] { byA = s->Call(race.op, RecordParam({idB, false, b, "pw", "b@x"}) + Param("ASessionID", sessionA)); },
                   [&] { byB = s->Call(race.op, RecordParam({idA, false, a, "pw", "a@x"}) + Param("ASessionID", sessionB)); });
            const std::string admins = s->Scalar("SELECT count(*) FROM TollmereUsers WHERE IsAdministrator = 1 AND Deleted = 0");
            const int succeeded = (byA->Text("Success") == "true") + (byB->Text("Success") == "true");
            std::string problem;
            // The only accepted outcome is one administrator left and exactly one successful call.
            if (admins != "1") problem = admins + " administrators left";
            else if (succeeded != 1) problem = std::to_string(succeeded) + " of the two calls succeeded";
            // Every failure is counted, but only the first one's text is kept for the message.
            if (!problem.empty() && ++failed == 1)
                first = problem + " (answers: \"" + byA->Text("ErrorMessage") + "\", \"" + byB->Text("ErrorMessage") + "\")";
            if (admins == "0") {  // set-up is open again: start the next try from a new administrator
                s->AddUser({0, true, "r" + std::to_string(pair), "pw", "r@x"});
                survivor = "r" + std::to_string(pair);
            } else {
                // If a's call did not succeed, b becomes the survivor; this also covers both calls
                // refused with two administrators left.
                survivor = byA->Text("Success") == "true" ? a : b;
            }
            survivorSession = s->LogIn(survivor, "pw");
        }
        // The failure count is recorded as a property of the test run.
        RecordProperty(race.property, failed);
        EXPECT_EQ(failed, 0) << "failed " << failed << " of " << kTries << " tries, first: " << first;
    }
}

// Set-up is unchanged: with no administrator left (as an older version could
// leave a database), callers without a session may set the database and add one.
TEST_P(Accounts, WithoutAnAdministratorSetUpIsOpenAgain) {
    auto [s, root, session] = Started(Fresh());
    // Marks every account deleted, root included, so no administrator is left.
    s->Exec("UPDATE TollmereUsers SET Deleted = 1");
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "false");
    EXPECT_EQ(s->Call("TestDatabaseConfig", Param("ASessionID", "")).Text("Success"), "true");
    EXPECT_EQ(s->Call("SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) +
                                               Param("NewDataSourceType", s->CandidateType()))
                  .Text("Success"), "true");
    // Added without a session, because set-up is open again.
    s->AddUser({0, true, "root2", "pw", "r@x"});
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "true");
}

TEST_P(Accounts, GetFillsTheRequestRecordOrANewOne) {
    auto [s, root, session] = Started(Fresh());
    int bob = s->AddUser({0, false, "bob", "abc", "b@x"}, session);
    const std::string id = std::to_string(bob);
    // A record sent by reference with stale fields and the password "kept"; its param goes among
    // the parameters and its appendix after them.
    HrefRecord carried = RecordByHref({77, true, "stale", "", "stale@x"}, "kept");
    const struct {
        const char* what;
        std::string params, appendix, password;
    } cases[] = {
        {"record in the request", Param("ATollmereUserID", id) + Param("ASessionID", session) + carried.param,
         carried.appendix, "kept"},
        {"no record in the request", Param("ATollmereUserID", id) + Param("ASessionID", session), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoapReply r = s->Call("GetTollmereUserRecord", c.params, c.appendix);
        EXPECT_EQ(r.Text("Success"), "true") << r.body;
        EXPECT_EQ(r.Text("PrimaryKeyValue"), id);
        // Either way the reply's record holds bob's stored fields; only Password differs between
        // the cases.
        pugi::xml_node rec = r.Part("ATollmereUserRecord");
        ASSERT_TRUE(rec) << r.body;
        EXPECT_EQ(std::string(r.Child(rec, "TollmereUserID").text().get()), id);
        EXPECT_EQ(std::string(r.Child(rec, "TollmereUserName").text().get()), "bob");
        EXPECT_EQ(std::string(r.Child(rec, "IsAdministrator").text().get()), "false");
        EXPECT_EQ(std::string(r.Child(rec, "PrimaryEMail").text().get()), "b@x");
        EXPECT_EQ(std::string(r.Child(rec, "PasswordHash").text().get()), "E64C6646C6614F1F");
        EXPECT_EQ(std::string(r.Child(rec, "Deleted").text().get()), "false");
        // Password is echoed from the request's record when there is one, and empty otherwise.
        EXPECT_EQ(std::string(r.Child(rec, "Password").text().get()), c.password);
    }
}

TEST_P(Accounts, GetAllAdministratorsListsLiveAdministratorsWithoutPasswords) {
    auto [s, root, session] = Started(Fresh());
    s->AddUser({0, true, "second", "pw2", "s@x"}, session);
    s->AddUser({0, false, "plain", "pw3", "p@x"}, session);
    // A removed administrator, which must not be listed.
    int removed = s->AddUser({0, true, "removed", "pw4", "x@x"}, session);
    s->Call("DeleteTollmereUserRecord", RecordParam({removed, true, "", "", ""}) + Param("ASessionID", session));

    SoapReply r = s->Call("GetAllAdministrators", Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    std::vector<pugi::xml_node> items = r.Items(r.Child(r.Part(), "TollmereUserRecordArray"));
    // NumRecords must match the length of the array.
    EXPECT_EQ(r.Text("NumRecords"), std::to_string(items.size()));
    std::string names;
    for (pugi::xml_node item : items) {
        names += std::string(r.Child(item, "TollmereUserName").text().get()) + ",";
        // Passwords come back blank, while the stored 16-character hash is sent.
        EXPECT_EQ(std::string(r.Child(item, "Password").text().get()), "");
        EXPECT_EQ(std::string(r.Child(item, "IsAdministrator").text().get()), "true");
        EXPECT_EQ(std::string(r.Child(item, "Deleted").text().get()), "false");
        EXPECT_EQ(std::string(r.Child(item, "PasswordHash").text().get()).size(), 16u);
    }
    // The order is root, then second, as they were added.
    EXPECT_EQ(names, "root,second,");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Accounts, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
