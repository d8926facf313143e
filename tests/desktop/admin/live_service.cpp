/*
 * Runs the real service module behind the ISAPI host on a loopback port. It works in a shared
 * temporary folder that holds a copy of tollmere.so, a key folder named through the environment,
 * and an SQLite account database built from the service's schema. Each construction deletes the
 * previous configuration file and database before starting the host, so services made one after
 * another in a process begin empty.
 */
#include "live_service.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace {

void MakeDatabase(const std::string& file) {
    std::string schema = ReadText(std::string(TOLLMERE_SOURCE_DIR) + "/service/schema/tollmere_users.sqlite.sql");
    sqlite3* db = nullptr;
    char* error = nullptr;
    int rc = sqlite3_open(file.c_str(), &db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &error);
    // The message from sqlite3_exec is used when there is one; otherwise the text for the result
    // code, which also covers a failed open.
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot make " + file + ": " + message);
}

const TempFolder& ModuleFolder() {
    // The folder and the copy are function statics; copy_file fails on a second copy to an
    // existing path, so the flag lets the copy run once only.
    static TempFolder folder;
    static bool copied = false;
    if (!copied) {
        std::filesystem::copy_file(std::string(TOLLMERE_BIN_DIR) + "/tollmere.so", folder.Path("tollmere.so"));
        copied = true;
    }
    return folder;
}

}  // namespace

LiveService::LiveService(const std::string& keyFile, const std::string& certFile) : folder_(ModuleFolder()) {
    // The service protects its connection string with a key kept here.
    setenv("WARDENFELL_MACHINE_KEY_DIR", folder_.Path("keys").c_str(), 1);
    // Removing both files before MakeDatabase gives each LiveService no configuration and an empty
    // database, even though the folder is shared.
    std::filesystem::remove(folder_.Path("tollmerecfg.ini"));
    std::filesystem::remove(folder_.Path("Tollmere.mdb"));
    MakeDatabase(folder_.Path("Tollmere.mdb"));
    TIsapiHostOptions options;
    // Port 0 lets the system pick a free port; Address builds on the host's BaseUrl.
    options.listen = "127.0.0.1:0";
    options.module = folder_.Path("tollmere.so");
    options.prefix = "/tollmere.dll";
    options.tlsKey = keyFile;
    options.tlsCert = certFile;
    host_ = std::make_unique<TIsapiHost>(options);
    host_->Start();
}

// Destroying the host stops it, while the static folder outlives every LiveService.
LiveService::~LiveService() { host_.reset(); }

std::string LiveService::Address() const { return host_->BaseUrl() + "/tollmere.dll/soap/ITollmereService"; }
