// Adding, editing, fetching, listing and removing accounts.
#include "e2e_fixture.h"

namespace {

using Accounts = E2E;

struct Admin {
    std::unique_ptr<ServiceUnderTest> s;
    int id;
    std::string session;
};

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
    SoapReply r = s->Call("EditTollmereUserRecord",
                          RecordParam({bob, true, "robert", "", "robert@x"}) + Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    EXPECT_EQ(r.Text("PrimaryKeyValue"), "-1");
    EXPECT_EQ(s->Scalar("SELECT UserName||'|'||IsAdministrator||'|'||PrimaryEMail||'|'||PasswordHash||'|'||SessionID "
                        "FROM TollmereUsers WHERE TollmereUserID=" + std::to_string(bob)),
              "robert|1|robert@x|0000000000000000|" + bobSession);
    std::string robertSession = s->LogIn("robert", "");
    EXPECT_EQ(s->Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName='robert'"), robertSession);
}

TEST_P(Accounts, RemovedAndUnknownAccountsAreNotFound) {
    auto [s, root, session] = Started(Fresh());
    int gone = s->AddUser({0, false, "gone", "g", "g@x"}, session);
    std::string goneSession = s->LogIn("gone", "g");
    SoapReply del = s->Call("DeleteTollmereUserRecord", RecordParam({gone, false, "", "", ""}) + Param("ASessionID", session));
    EXPECT_EQ(del.Text("Success"), "true") << del.body;
    EXPECT_EQ(s->Scalar("SELECT Deleted||'|'||ifnull(SessionID,'<null>') FROM TollmereUsers WHERE TollmereUserID=" +
                        std::to_string(gone)), "1|");
    EXPECT_EQ(s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "gone") + Param("APassword", "g")).Text("Success"),
              "false");
    EXPECT_EQ(s->Call("RenewSession", Param("ASessionID", goneSession)).Return(), "false");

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
        EXPECT_EQ(get.Text("ErrorMessage"), "");
        EXPECT_EQ(get.Text("PrimaryKeyValue"), "-1");
    }
    EXPECT_EQ(s->Scalar("SELECT UserName FROM TollmereUsers WHERE TollmereUserID=" + std::to_string(gone)), "gone");
}

TEST_P(Accounts, DeletingTheLastAdministratorReopensSetUp) {
    auto [s, root, session] = Started(Fresh());
    SoapReply del = s->Call("DeleteTollmereUserRecord", RecordParam({root, true, "", "", ""}) + Param("ASessionID", session));
    EXPECT_EQ(del.Text("Success"), "true") << del.body;
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "false");
    EXPECT_EQ(s->Call("TestDatabaseConfig", Param("ASessionID", "")).Text("Success"), "true");
    EXPECT_EQ(s->Call("SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) +
                                               Param("NewDataSourceType", s->CandidateType()))
                  .Text("Success"), "true");
    s->AddUser({0, true, "root2", "pw", "r@x"});
    EXPECT_EQ(s->Call("AnAdminExists").Return(), "true");
}

TEST_P(Accounts, DuplicateNamesAreAddedAndEitherRowAnswers) {
    auto [s, root, session] = Started(Fresh());
    HrefRecord dup = RecordByHref({0, false, "dup", "", "d@x"}, "same");
    SoapReply first = s->Call("AddTollmereUserRecord", dup.param + Param("ASessionID", session), dup.appendix);
    SoapReply second = s->Call("AddTollmereUserRecord", dup.param + Param("ASessionID", session), dup.appendix);
    EXPECT_EQ(first.Text("Success"), "true") << first.body;
    EXPECT_EQ(second.Text("Success"), "true") << second.body;
    EXPECT_EQ(s->Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName='dup' AND PrimaryEMail='d@x'"), "2");
    std::string ids = "," + s->Scalar("SELECT group_concat(TollmereUserID) FROM TollmereUsers WHERE UserName='dup'") + ",";
    EXPECT_NE(ids.find("," + first.Text("PrimaryKeyValue") + ","), std::string::npos) << ids;
    EXPECT_NE(ids.find("," + second.Text("PrimaryKeyValue") + ","), std::string::npos) << ids;
    EXPECT_EQ(s->Call("GetSessionIDLogIn", Param("ATollmereUserName", "dup") + Param("APassword", "same")).Text("Success"),
              "true");
}

TEST_P(Accounts, GetFillsTheRequestRecordOrANewOne) {
    auto [s, root, session] = Started(Fresh());
    int bob = s->AddUser({0, false, "bob", "abc", "b@x"}, session);
    const std::string id = std::to_string(bob);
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
        pugi::xml_node rec = r.Part("ATollmereUserRecord");
        ASSERT_TRUE(rec) << r.body;
        EXPECT_EQ(std::string(r.Child(rec, "TollmereUserID").text().get()), id);
        EXPECT_EQ(std::string(r.Child(rec, "TollmereUserName").text().get()), "bob");
        EXPECT_EQ(std::string(r.Child(rec, "IsAdministrator").text().get()), "false");
        EXPECT_EQ(std::string(r.Child(rec, "PrimaryEMail").text().get()), "b@x");
        EXPECT_EQ(std::string(r.Child(rec, "PasswordHash").text().get()), "E60291A295EFBA4A");
        EXPECT_EQ(std::string(r.Child(rec, "Deleted").text().get()), "false");
        EXPECT_EQ(std::string(r.Child(rec, "Password").text().get()), c.password);
    }
}

TEST_P(Accounts, GetAllAdministratorsListsLiveAdministratorsWithoutPasswords) {
    auto [s, root, session] = Started(Fresh());
    s->AddUser({0, true, "second", "pw2", "s@x"}, session);
    s->AddUser({0, false, "plain", "pw3", "p@x"}, session);
    int removed = s->AddUser({0, true, "removed", "pw4", "x@x"}, session);
    s->Call("DeleteTollmereUserRecord", RecordParam({removed, true, "", "", ""}) + Param("ASessionID", session));

    SoapReply r = s->Call("GetAllAdministrators", Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    std::vector<pugi::xml_node> items = r.Items(r.Child(r.Part(), "TollmereUserRecordArray"));
    EXPECT_EQ(r.Text("NumRecords"), std::to_string(items.size()));
    std::string names;
    for (pugi::xml_node item : items) {
        names += std::string(r.Child(item, "TollmereUserName").text().get()) + ",";
        EXPECT_EQ(std::string(r.Child(item, "Password").text().get()), "");
        EXPECT_EQ(std::string(r.Child(item, "IsAdministrator").text().get()), "true");
        EXPECT_EQ(std::string(r.Child(item, "Deleted").text().get()), "false");
        EXPECT_EQ(std::string(r.Child(item, "PasswordHash").text().get()).size(), 16u);
    }
    EXPECT_EQ(names, "root,second,");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Accounts, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
