#include "e2e_fixture.h"

#include "datetime.h"
#include "http_client.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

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

ServiceUnderTest::ServiceUnderTest(DbPath path) : path_(path) {
    std::string pattern = (fs::temp_directory_path() / "tollmere-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
    folder_ = fs::canonical(pattern).string() + "/";
    fs::copy_file(std::string(TOLLMERE_BIN_DIR) + "/tollmere.so", folder_ + "tollmere.so");
    MakeDatabase(DbFile());
    setenv("WARDENFELL_MACHINE_KEY_DIR", (folder_ + "keys").c_str(), 1);
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = folder_ + "tollmere.so";
    host_ = std::make_unique<TIsapiHost>(options);
    host_->Start();
}

ServiceUnderTest::~ServiceUnderTest() {
    host_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string ServiceUnderTest::ReadConfigBytes() const { return ReadFile(ConfigFile()); }

void ServiceUnderTest::WriteConfigBytes(const std::string& text) const {
    std::ofstream(ConfigFile(), std::ios::binary) << text;
}

void ServiceUnderTest::Exec(const std::string& sql) const { ExecSql(DbFile(), sql); }

std::string ServiceUnderTest::Scalar(const std::string& sql) const { return ScalarSql(DbFile(), sql); }

SoapReply ServiceUnderTest::Call(const std::string& op, const std::string& params, const std::string& appendix) const {
    HttpReply r = Fetch("POST", host_->BaseUrl() + "/tollmere.dll/soap/ITollmereService",
                        Envelope(op, params, appendix),
                        {"SOAPAction: \"urn:TollmereService-ITollmereService#" + op + "\"",
                         "Content-Type: text/xml; charset=utf-8"});
    return SoapReply(r.status, r.status == 0 ? r.error : r.body);
}

std::string ServiceUnderTest::Candidate() const {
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
    ASSERT_EQ(r.Text("Success"), "true") << r.body;
}

int ServiceUnderTest::AddUser(const UserFields& user, const std::string& session) const {
    SoapReply r = Call("AddTollmereUserRecord", RecordParam(user) + Param("ASessionID", session));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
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
