/*
 * Gives the login benchmarks a SOAP client over libcurl, a thin SQLite wrapper, and LoginService,
 * which deploys and starts the service. LoginService works in a fixed order: it makes a temporary
 * folder, copies the module and creates the schema there, sets the key folder variable, starts
 * isapi-host, and then sends SetDatabaseConfig through a SoapClient. Each SoapClient keeps one
 * curl handle, so repeated Call on it reuses the connection. Database throws std::runtime_error on
 * every failed open, prepare or statement.
 */
#include "login_service.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The params are placed inside the operation element exactly as given, with no escaping, so
// callers must pass well-formed XML.
std::string Envelope(const std::string& op, const std::string& params) {
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
           R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)"
           R"(<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)"
           "<NS1:" + op + R"( xmlns:NS1="urn:TollmereService-ITollmereService">)" + params + "</NS1:" + op +
           "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// This is curl's write callback. Returning the full byte count tells curl that everything was
// taken, and any other value would make the transfer fail.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Resolving /proc/self/exe follows symlinks, so tollmere.so and isapi-host are looked for beside
// the real binary. This path exists only on Linux.
fs::path OwnFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

}  // namespace

SoapClient::SoapClient(const std::string& url) : curl_(curl_easy_init()), url_(url) {
    if (!curl_) throw std::runtime_error("cannot make a curl handle");
}

SoapClient::~SoapClient() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
}

std::string SoapClient::Call(const std::string& op, const std::string& params) {
    std::string body = Envelope(op, params), answer;
    // curl keeps a pointer to the header list instead of copying it, so the list stays in headers_
    // until the next call or the destructor frees it.
    curl_slist_free_all(headers_);
    headers_ = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    std::string action = "SOAPAction: \"urn:TollmereService-ITollmereService#" + op + "\"";
    headers_ = curl_slist_append(headers_, action.c_str());
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    // The size is set explicitly so curl does not measure the body with strlen. The body must stay
    // alive until curl_easy_perform returns.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    // Reusing the same handle for every call lets curl keep the HTTP connection open between
    // calls.
    CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) throw std::runtime_error(op + " failed: " + curl_easy_strerror(rc));
    return answer;
}

// This is a plain substring test on the raw answer, with no XML parsing.
bool Succeeded(const std::string& answer) { return answer.find(">true</Success>") != std::string::npos; }

std::string LogInParams(const std::string& name, const std::string& password) {
    return "<ATollmereUserName>" + name + "</ATollmereUserName><APassword>" + password + "</APassword>";
}

Database::Database(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path + ": " + sqlite3_errmsg(db_));
    // Another process, the service, writes the same file, so a locked database is retried for up
    // to 5000 ms instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQL failed: " + message);
    }
}

// All inserts go into one transaction, which is much faster than committing each row. The range is
// half-open, so AddAccounts(0, 3) adds user0, user1 and user2. When first >= last, nothing is
// inserted and an empty transaction commits.
void Database::AddAccounts(int first, int last) {
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare(
        "INSERT INTO TollmereUsers (UserName, IsAdministrator, PasswordHash, PrimaryEMail, "
        "Deleted) VALUES (?1, 0, ?2, ?1 || '@example.org', 0)");
    for (int i = first; i < last; ++i) {
        std::string name = UserName(i);
        // The name is bound with SQLITE_TRANSIENT because the string is destroyed each iteration,
        // while the constant hash can be bound with SQLITE_STATIC.
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kHashOfAbc, -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            sqlite3_finalize(insert);
            throw std::runtime_error(std::string("cannot add an account: ") + sqlite3_errmsg(db_));
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
}

// The caller owns the returned statement and must finalize it.
sqlite3_stmt* Database::Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
    return statement;
}

LoginService::LoginService() {
    const fs::path bin = OwnFolder();
    std::string pattern = (fs::temp_directory_path() / "login-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so pattern then holds the created
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    fs::copy_file(bin / "tollmere.so", folder_ / "tollmere.so");
    fs::create_directory(folder_ / "keys");
    // A temporary Database runs the schema script and closes again before the server opens the
    // file.
    Database(DatabasePath()).Exec(ReadFile(TOLLMERE_SCHEMA_FILE));
    // The variable is set before the spawn so that the child inherits it through environ.
    setenv("WARDENFELL_MACHINE_KEY_DIR", (folder_ / "keys").c_str(), 1);
    // Port 0 lets the system pick a free port, and the real address is known only from the line
    // the host prints.
    host_ = std::make_unique<ChildServer>(std::vector<std::string>{
        (bin / "isapi-host").string(), "--listen", "127.0.0.1:0", "--module", (folder_ / "tollmere.so").string(),
        "--prefix", "/tollmere.dll"});
    url_ = host_->BaseUrl() + "/tollmere.dll/soap/ITollmereService";
    std::string configured = SoapClient(url_).Call(
        "SetDatabaseConfig",
        "<NewConnectionString>Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb</NewConnectionString>"
        "<NewDataSourceType>zkdstAccess</NewDataSourceType><ASessionID></ASessionID>");
    if (!Succeeded(configured)) throw std::runtime_error("SetDatabaseConfig failed: " + configured);
}

LoginService::~LoginService() {
    // The host is stopped first, so the server no longer uses the files when the folder is
    // removed.
    host_.reset();
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(folder_, ignored);
}
