// Setting and testing the stored database configuration, and a service whose
// configuration file cannot be applied.
#include "e2e_fixture.h"
#include "file_text.h"
#include "temp_folder.h"

#include <filesystem>
#include <ostream>
#include <span>
#include <vector>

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

// A database file as it lies on the disk: its bytes (whose header tells its
// journal mode) and the files SQLite keeps beside it.
struct OnDisk {
    std::string bytes;                // "<none>" when there is no file
    std::vector<std::string> beside;  // those of -journal, -wal and -shm there
    bool operator==(const OnDisk&) const = default;
};

// The file format versions of the header: 2 for write-ahead logging.
bool InWalMode(const OnDisk& file) { return file.bytes.size() >= 100 && file.bytes.substr(18, 2) == "\x02\x02"; }

void PrintTo(const OnDisk& file, std::ostream* os) {
    if (file.bytes == "<none>") *os << "no file";
    else *os << file.bytes.size() << " bytes" << (InWalMode(file) ? " in WAL mode" : "");
    for (const std::string& suffix : file.beside) *os << ", " << suffix;
}

OnDisk Look(const std::string& file) {
    OnDisk seen{std::filesystem::exists(file) ? ReadText(file) : "<none>", {}};
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (std::filesystem::exists(file + suffix)) seen.beside.push_back(suffix);
    return seen;
}

// A candidate is examined as it stands and is changed only once it is stored,
// so a refused one stays byte for byte what it was, with nothing made beside it,
// and a missing one is not created. Named relative to the module's folder, as
// the desktop program names an Access file, it may lie outside that folder.
TEST_P(Config, OnlyTheStoredCandidateIsChanged) {
    const bool access = GetParam() == DbPath::kSqliteDirect;
    TempFolder elsewhere("tollmere-candidates");
    const std::string besideService = "../" + std::filesystem::path(elsewhere.Folder()).filename().string() + "/";
    enum Content { kNone, kEmpty, kOtherTable, kAccountTable };
    const struct {
        const char* name;
        Content content;
        bool stored;
    } cases[] = {
        {"no-table.db", kOtherTable, false},
        {"empty.db", kEmpty, false},
        {"missing.db", kNone, false},
        {"good.db", kAccountTable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Fresh();
        const std::string file = elsewhere.Path(c.name);
        if (c.content == kEmpty) WriteText(file, "");
        // In rollback-journal mode, as SQLite makes a file.
        const std::string rollback = "PRAGMA journal_mode = DELETE;";
        if (c.content == kOtherTable) MakeDatabase(file, "DROP TABLE TollmereUsers; CREATE TABLE Other (x INTEGER);" + rollback);
        if (c.content == kAccountTable) MakeDatabase(file, rollback);
        const OnDisk before = Look(file);
        const std::string candidate = access ? kJet + "Data Source=" + besideService + c.name
                                             : kOdbc + "Initial Catalog=" + file;

        SoapReply r = s->Call("SetDatabaseConfig", Param("NewConnectionString", candidate) +
                                                       Param("NewDataSourceType", access ? "zkdstAccess" : "zkdstSQLServer") +
                                                       Param("ASessionID", ""));
        EXPECT_EQ(r.Text("Success"), c.stored ? "true" : "false") << r.body;
        EXPECT_EQ(r.Text("ConfigFileExists"), c.stored ? "true" : "false") << r.body;
        if (!c.stored) {
            EXPECT_NE(r.Text("ErrorMessage"), "");
            EXPECT_EQ(Look(file), before);
            EXPECT_EQ(s->ReadConfigBytes(), "<none>");
            continue;
        }
        // The service runs an SQLite file it reaches itself with write-ahead
        // logging; through ODBC the driver keeps the file as it is.
        EXPECT_EQ(InWalMode(Look(file)), access);
        EXPECT_FALSE(InWalMode(before));
        EXPECT_EQ(s->Call("AnAdminExists").Return(), "false");
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Config, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
