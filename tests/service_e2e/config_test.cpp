// Setting and testing the stored database configuration, and a service whose
// configuration file cannot be applied.
#include "e2e_fixture.h"

#include <span>

namespace {

// A candidate for SetDatabaseConfig on a service configured with the good
// database; an outcome of "" means it must fail and leave the file as it was.
struct Candidate {
    const char* what;
    std::string connection;  // "%F" stands for the service folder
    const char* type;
    std::string stored;      // what is stored on success, or "" for a refusal
    std::string message;     // exact error text, or "*" for any non-empty one
};

std::string Fill(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("%F")) != std::string::npos;) text.replace(at, 2, folder);
    return text;
}

const std::string kJet = "Provider=Microsoft.Jet.OLEDB.4.0;";

const Candidate kAccessCandidates[] = {
    {"lower-case name", kJet + "data source=Tollmere.mdb", "zkdstAccess", kJet + "Data Source=%FTollmere.mdb;", ""},
    {"name with odd case and a ';' at the end", "DATA SOURCE=Tollmere.mdb;" + kJet, "zkdstAccess",
     "Data Source=%FTollmere.mdb;" + kJet, ""},
    {"no Data Source: the folder is added and cannot be opened", kJet + "Mode=Share Deny None", "zkdstAccess", "", "*"},
    {"absolute path gets the folder in front", kJet + "Data Source=%FTollmere.mdb", "zkdstAccess", "", "*"},
    {"name with blanks around it", kJet + " Data Source =Tollmere.mdb", "zkdstAccess",
     kJet + "Data Source=%FTollmere.mdb;", ""},
    // The connection would use the last entry, which names a working database.
    {"second Data Source with an absolute path", kJet + "Data Source=Tollmere.mdb;Data Source=%FTollmere.mdb",
     "zkdstAccess", "", "The connection string names \"Data Source\" more than once; give each setting once"},
    {"second Data Source hidden in quotes", kJet + "Data Source=\"x;Data Source=%FTollmere.mdb\"", "zkdstAccess",
     "", "The connection string names \"Data Source\" more than once; give each setting once"},
    {"missing file", kJet + "Data Source=Other.mdb", "zkdstAccess", "", "*"},
    {"no account table", kJet + "Data Source=Empty.mdb", "zkdstAccess", "",
     "Database was connected sucessfully (Connection String: " + kJet +
         "Data Source=%FEmpty.mdb;), but some or all of the Tollmere tables were missing"},
    {"custom connection string type", kJet + "Data Source=Tollmere.mdb", "zkdstCustomConnStr", "", "*"},
    {"unknown type", kJet + "Data Source=Tollmere.mdb", "zkdstUNKNOWN", "", "*"},
};

const std::string kOdbc = "Provider=SQLOLEDB.1;Data Source=localhost;";

const Candidate kOdbcCandidates[] = {
    {"stored unchanged, no ';' added", kOdbc + "Initial Catalog=%FTollmere.mdb", "zkdstSQLServer",
     kOdbc + "Initial Catalog=%FTollmere.mdb", ""},
    {"no account table", kOdbc + "Initial Catalog=%FEmpty.mdb", "zkdstSQLServer", "",
     "Database was connected sucessfully (Connection String: " + kOdbc +
         "Initial Catalog=%FEmpty.mdb), but some or all of the Tollmere tables were missing"},
    {"missing file", kOdbc + "Initial Catalog=%FOther.mdb", "zkdstSQLServer", "", "*"},
};

using Config = E2E;

TEST_P(Config, OnlyACandidateThatOpensWithTheTableIsStored) {
    const bool access = GetParam() == DbPath::kSqliteDirect;
    for (const Candidate& c : access ? std::span<const Candidate>(kAccessCandidates) : std::span<const Candidate>(kOdbcCandidates)) {
        SCOPED_TRACE(c.what);
        auto s = Fresh();
        MakeDatabase(s->Folder() + "Empty.mdb", "DROP TABLE TollmereUsers; CREATE TABLE Other (x INTEGER);");
        s->Configure();
        s->AddUser({0, true, "root", "pw", "r@x"});
        std::string session = s->LogIn("root", "pw");
        const std::string before = s->ReadConfigBytes();

        SoapReply r = s->Call("SetDatabaseConfig", Param("NewConnectionString", Fill(c.connection, s->Folder())) +
                                                       Param("NewDataSourceType", c.type) + Param("ASessionID", session));
        EXPECT_EQ(r.Text("ConfigFileExists"), "true") << r.body;
        EXPECT_EQ(r.Text("DBDataSourceType"), "zkdstUNKNOWN");
        if (!c.stored.empty()) {
            EXPECT_EQ(r.Text("Success"), "true") << r.body;
            EXPECT_EQ(r.Text("ConnectionString"), Fill(c.stored, s->Folder()));
            EXPECT_EQ(r.Text("ErrorMessage"), "");
            EXPECT_NE(s->ReadConfigBytes(), before);
            SoapReply test = s->Call("TestDatabaseConfig", Param("ASessionID", session));
            EXPECT_EQ(test.Text("Success"), "true") << test.body;
            EXPECT_EQ(test.Text("ConnectionString"), Fill(c.stored, s->Folder()));
            EXPECT_EQ(test.Text("DBDataSourceType"), c.type);
            continue;
        }
        EXPECT_EQ(r.Text("Success"), "false") << r.body;
        EXPECT_EQ(r.Text("ConnectionString"), "");
        if (c.message == "*") EXPECT_NE(r.Text("ErrorMessage"), "");
        else EXPECT_EQ(r.Text("ErrorMessage"), Fill(c.message, s->Folder()));
        EXPECT_EQ(s->ReadConfigBytes(), before);
        EXPECT_EQ(s->Call("TestDatabaseConfig", Param("ASessionID", session)).Text("Success"), "true");
    }
}

// Of a key named twice the connection takes the last: with either type such a
// string could open a database other than the one an operator reads in it.
TEST_P(Config, AKeyNamedTwiceIsRefusedWhateverTheType) {
    auto s = Fresh();
    MakeDatabase(s->Folder() + "Elsewhere.mdb");
    s->Configure();
    const std::string before = s->ReadConfigBytes();
    const std::string twice = "\" more than once; give each setting once";
    const struct {
        std::string connection;  // "%F" stands for the service folder
        std::string message;
    } strings[] = {
        {"Provider=SQLOLEDB;Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%FElsewhere.mdb",
         "The connection string names \"Provider" + twice},
        {kJet + "Data Source=Tollmere.mdb;data source=%FElsewhere.mdb", "The connection string names \"data source" + twice},
    };
    for (const char* type : {"zkdstAccess", "zkdstSQLServer"}) {
        for (const auto& c : strings) {
            SCOPED_TRACE(std::string(type) + " " + c.connection);
            SoapReply r = s->Call("SetDatabaseConfig", Param("NewConnectionString", Fill(c.connection, s->Folder())) +
                                                           Param("NewDataSourceType", type) + Param("ASessionID", ""));
            EXPECT_EQ(r.Text("Success"), "false") << r.body;
            EXPECT_EQ(r.Text("ErrorMessage"), c.message);
            EXPECT_EQ(r.Text("ConnectionString"), "");
            EXPECT_EQ(s->ReadConfigBytes(), before);
        }
    }
}

// The set-up rule reads the administrators first, so the database layer's own
// error about the table is what the caller sees.
TEST_P(Config, TestReportsAStoredDatabaseThatLostItsTable) {
    auto s = Fresh();
    s->Configure();
    s->Exec("DROP TABLE TollmereUsers; CREATE TABLE Other (x INTEGER);");
    SoapReply r = s->Call("TestDatabaseConfig", Param("ASessionID", ""));
    EXPECT_FALSE(r.IsFault()) << r.body;
    EXPECT_EQ(r.Text("ConfigFileExists"), "true") << r.body;
    EXPECT_EQ(r.Text("Success"), "false");
    EXPECT_NE(r.Text("ErrorMessage").find("no such table: TollmereUsers"), std::string::npos) << r.body;
}

// A file whose DSType the data module cannot apply: every call that needs the
// data module fails, Ping still answers, and nothing replaces the file.
TEST_P(Config, ABrokenConfigurationFileFailsEveryCallThatNeedsTheDatabase) {
    auto s = Fresh();
    s->WriteConfigBytes("ZKConnStr=" + s->StoredConnectionString() + "\r\nDSType=9\r\n");
    const std::string before = s->ReadConfigBytes();
    const std::string fault = "Unknown FDBDataSourceType";
    const std::string record = RecordParam({1, true, "x", "x", "x"});
    const struct {
        const char* op;
        std::string params;
        const char* field;    // nullptr: the answer is a SOAP fault
        std::string expected;
    } cases[] = {
        {"PingService", "", "return", "true"},
        {"AnAdminExists", "", nullptr, fault},
        {"TestDatabaseConfig", Param("ASessionID", ""), nullptr, fault},
        {"SetDatabaseConfig", Param("NewConnectionString", s->Candidate()) + Param("NewDataSourceType", s->CandidateType()),
         "ErrorMessage", fault},
        {"GetAllAdministrators", Param("ASessionID", ""), "ErrorMessage", "SessionID invalid"},
        {"GetSessionIDLogIn", Param("ATollmereUserName", "x") + Param("APassword", "x"), nullptr, fault},
        {"RenewSession", Param("ASessionID", "x"), nullptr, fault},
        {"TerminateSession", Param("ASessionID", "x"), nullptr, fault},
        {"AddTollmereUserRecord", record, nullptr, fault},
        {"EditTollmereUserRecord", record, nullptr, fault},
        {"DeleteTollmereUserRecord", record, nullptr, fault},
        {"GetTollmereUserRecord", Param("ATollmereUserID", "1"), nullptr, fault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        SoapReply r = s->Call(c.op, c.params);
        EXPECT_EQ(r.status, 200);
        if (!c.field) {
            EXPECT_TRUE(r.IsFault()) << r.body;
            EXPECT_EQ(r.FaultString(), c.expected);
            continue;
        }
        EXPECT_FALSE(r.IsFault()) << r.body;
        EXPECT_EQ(c.field == std::string("return") ? r.Return() : r.Text(c.field), c.expected) << r.body;
        if (std::string(c.op) == "SetDatabaseConfig") {
            EXPECT_EQ(r.Text("Success"), "false");
            EXPECT_EQ(r.Text("ConfigFileExists"), "false");
        }
    }
    EXPECT_EQ(s->ReadConfigBytes(), before);
    EXPECT_EQ(s->Scalar("SELECT count(*) FROM TollmereUsers"), "0");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Config, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
