/*
 * Implements the scenario helpers. ServiceUnderTest works on the live service in two ways:
 * directly through files in its folder (the configuration file and Tollmere.mdb), and over HTTP by
 * posting SOAP envelopes to its address. The shortcut methods (Configure, AddUser, LogIn) are
 * built on Call and check the reply's Success field. E2E fixes the test clock before each test and
 * clears it afterwards, and skips the ODBC path when its driver is missing. AtOnce uses a latch so
 * that all its threads start their calls together.
 */
#include "e2e_fixture.h"

#include "datetime.h"
#include "http_client.h"

#include <fstream>
#include <latch>
#include <sstream>
#include <thread>
#include <vector>

using namespace platform::datetime;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void MakeDatabase(const std::string& file, const std::string& extraSql) {
    CreateTollmereDatabase(file, extraSql);
}

// live_ binds to the shared live service, so own_ stays empty and nothing is destroyed with this
// object.
ServiceUnderTest::ServiceUnderTest(DbPath path) : path_(path), live_(LiveService::Fresh()), folder_(live_.Folder()) {}

// This works because own_ is declared before live_, so it is initialised first and *own_ is valid
// when live_ binds to it.
ServiceUnderTest::ServiceUnderTest(DbPath path, std::unique_ptr<LiveService> own)
    : path_(path), own_(std::move(own)), live_(*own_), folder_(live_.Folder()) {}

std::string ServiceUnderTest::ReadConfigBytes() const { return ReadFile(ConfigFile()); }

void ServiceUnderTest::WriteConfigBytes(const std::string& text) const {
    // The temporary stream truncates the file and closes at the end of the statement, so the bytes
    // are on disk before the next call.
    std::ofstream(ConfigFile(), std::ios::binary) << text;
}

// Exec and Scalar go straight to the database file and bypass the service.
void ServiceUnderTest::Exec(const std::string& sql) const { ExecSql(DbFile(), sql); }

std::string ServiceUnderTest::Scalar(const std::string& sql) const { return ScalarSql(DbFile(), sql); }

SoapReply ServiceUnderTest::Call(const std::string& op, const std::string& params, const std::string& appendix) const {
    HttpReply r = Fetch("POST", live_.Address(),
                        Envelope(op, params, appendix),
                        {"SOAPAction: \"urn:TollmereService-ITollmereService#" + op + "\"",
                         "Content-Type: text/xml; charset=utf-8"});
    // Status 0 means there was no HTTP answer, so the transport error text takes the place of the
    // body and shows up in failure messages.
    return SoapReply(r.status, r.status == 0 ? r.error : r.body);
}

std::string ServiceUnderTest::Candidate() const {
    // The direct path names the database relative to the service folder; StoredConnectionString
    // shows the folder put in front and a ';' added.
    if (path_ == DbPath::kSqliteDirect) return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb";
    return "Provider=SQLOLEDB.1;Data Source=localhost;Initial Catalog=" + DbFile() + ";";
}

std::string ServiceUnderTest::CandidateType() const {
    return path_ == DbPath::kSqliteDirect ? "zkdstAccess" : "zkdstSQLServer";
}

std::string ServiceUnderTest::StoredConnectionString() const {
    if (path_ == DbPath::kSqliteDirect) return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DbFile() + ";";
    return Candidate();
}

void ServiceUnderTest::Configure() const {
    SoapReply r = Call("SetDatabaseConfig", Param("NewConnectionString", Candidate()) +
                                                Param("NewDataSourceType", CandidateType()) + Param("ASessionID", ""));
    // ASSERT_EQ here returns only from Configure, not from the calling test.
    ASSERT_EQ(r.Text("Success"), "true") << r.body;
}

int ServiceUnderTest::AddUser(const UserFields& user, const std::string& session) const {
    SoapReply r = Call("AddTollmereUserRecord", RecordParam(user) + Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    // atoi gives 0 when PrimaryKeyValue is missing or not a number.
    return std::atoi(r.Text("PrimaryKeyValue").c_str());
}

std::string ServiceUnderTest::LogIn(const std::string& name, const std::string& password) const {
    SoapReply r = Call("GetSessionIDLogIn", Param("ATollmereUserName", name) + Param("APassword", password));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    return r.Text("SessionID");
}

void E2E::SetUp() {
    if (GetParam() == DbPath::kOdbc && !UseSqliteOdbcDriver()) GTEST_SKIP() << "no SQLite ODBC driver installed";
    SetTestClock(EncodeDateTime({2026, 12, 14, 10, 0, 0, 0}));
}

void E2E::TearDown() { SetTestClock(std::nullopt); }

std::string PathName(const testing::TestParamInfo<DbPath>& info) {
    return info.param == DbPath::kSqliteDirect ? "Access" : "Odbc";
}

void AtOnce(int count, const std::function<void(int)>& call) {
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            // Each thread blocks until all count threads have arrived, so no call starts before
            // the last thread exists.
            start.arrive_and_wait();
            call(i);
        });
    for (std::thread& t : threads) t.join();
}

void AtOnce(const std::function<void()>& a, const std::function<void()>& b) {
    // Thread 0 runs a and thread 1 runs b.
    AtOnce(2, [&](int i) { i == 0 ? a() : b(); });
}
