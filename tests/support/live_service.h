// The real service on loopback: the real host serving a copy of tollmere.so
// from a folder of its own that holds an empty account database Tollmere.mdb
// made from the schema script, and no tollmerecfg.ini. The module reads UTC
// now from this program's clock, so SetTestClock moves its sessions.
//
// The host's stop ends with the module's fixed settle of a few seconds, so
// tests share one service: Fresh() starts it on first use and puts its folder
// back as it was for each test; it stops after the process's last test (each
// suite runs in a process of its own under ctest). A loaded module stays
// loaded and finds its folder by its file name, so the shared service keeps
// one folder for the whole process.
#pragma once

#include <memory>
#include <string>

#include "temp_folder.h"

namespace platform::isapihost {
class TIsapiHost;
}

class LiveService {
public:
    // The shared service over plain HTTP, its folder reset.
    static LiveService& Fresh();

    // A service of its own in a new folder under the temporary folder
    // ($TMPDIR), stopped with the object. With keyFile and certFile (PEM
    // files) the host speaks HTTPS.
    explicit LiveService(const std::string& keyFile = "", const std::string& certFile = "");
    ~LiveService();
    LiveService(const LiveService&) = delete;
    LiveService& operator=(const LiveService&) = delete;

    // The folder with a trailing "/"; it holds tollmerecfg.ini and Tollmere.mdb.
    std::string Folder() const { return folder_.Folder() + "/"; }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // "http://127.0.0.1:PORT" (https with TLS).
    std::string BaseUrl() const;
    // The address a client posts to: ".../tollmere.dll/soap/ITollmereService".
    std::string Address() const;

private:
    // Everything but the module removed; a new empty account database.
    void Reset();

    TempFolder folder_{"tollmere-service"};
    std::unique_ptr<platform::isapihost::TIsapiHost> host_;
};

// The connection string that SetDatabaseConfig takes for the database above.
inline constexpr const char* kTollmereConnStr = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb";
