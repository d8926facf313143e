// What the log-in benchmarks share: a copy of tollmere.so with its own SQLite
// account database in a temporary folder, served by isapi-host as a child
// process and configured; a kept-alive SOAP connection to it; and direct
// access to the database to fill it with accounts.
#pragma once

#include <curl/curl.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "child_server.h"

// Accounts with this hash log in with the password "abc".
inline constexpr const char* kHashOfAbc = "E60291A295EFBA4A";

// One kept-alive connection to the service's SOAP address.
class SoapClient {
public:
    explicit SoapClient(const std::string& url);
    ~SoapClient();
    SoapClient(const SoapClient&) = delete;
    SoapClient& operator=(const SoapClient&) = delete;

    // Posts one call and returns the answer's body; throws on a transport error.
    std::string Call(const std::string& op, const std::string& params);

private:
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    std::string url_;
};

bool Succeeded(const std::string& answer);
// The parameters of GetSessionIDLogIn.
std::string LogInParams(const std::string& name, const std::string& password);

class Database {
public:
    // Makes the file when it is not there.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql);
    // Adds accounts "user<first>" to "user<last - 1>", all with the password "abc".
    void AddAccounts(int first, int last);
    sqlite3_stmt* Prepare(const std::string& sql);
    static std::string UserName(int i) { return "user" + std::to_string(i); }

private:
    sqlite3* db_ = nullptr;
};

// The module and the host found beside the running benchmark, deployed in a
// temporary folder with an empty account database, served on a loopback port
// and configured for that database.
class LoginService {
public:
    LoginService();
    ~LoginService();
    LoginService(const LoginService&) = delete;
    LoginService& operator=(const LoginService&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::string DatabasePath() const { return (folder_ / "Tollmere.mdb").string(); }
    const std::string& Url() const { return url_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<ChildServer> host_;
    std::string url_;
};
