// The real service on loopback: the host serving a copy of tollmere.so from a
// folder of its own, with no configuration file and an empty account database.
// A loaded module stays loaded and finds its folder by its file name, so one
// process keeps one module folder and each LiveService starts it afresh.
#pragma once

#include <memory>
#include <string>

#include "isapi_host.h"
#include "temp_folder.h"

class LiveService {
public:
    // With keyFile and certFile (PEM files) the host speaks HTTPS.
    explicit LiveService(const std::string& keyFile = "", const std::string& certFile = "");
    ~LiveService();

    // The address a client posts to: ".../tollmere.dll/soap/ITollmereService".
    std::string Address() const;
    // The module's folder, which holds tollmerecfg.ini and Tollmere.mdb.
    std::string Path(const std::string& name) const { return folder_.Path(name); }

private:
    const TempFolder& folder_;
    std::unique_ptr<TIsapiHost> host_;
};

// The connection string that SetDatabaseConfig takes for the database above.
inline constexpr const char* kTollmereConnStr = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb";
