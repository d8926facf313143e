// A web server over libmicrohttpd that serves one ISAPI extension module
// under a URL prefix; Start loads the module, Stop terminates it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host_options.h"
#include "isapi_module.h"

struct MHD_Daemon;
struct MHD_Connection;

class TIsapiHost {
public:
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr unsigned kIdleTimeoutSeconds = 30;
    static constexpr unsigned kMaxConnections = 256;

    explicit TIsapiHost(TIsapiHostOptions options);
    ~TIsapiHost();
    TIsapiHost(const TIsapiHost&) = delete;
    TIsapiHost& operator=(const TIsapiHost&) = delete;

    // Loads the module, calls GetExtensionVersion and starts listening.
    // Throws std::runtime_error naming what failed.
    void Start();
    // Calls TerminateExtension, then stops serving; later calls do nothing.
    void Stop();

    uint16_t Port() const { return port_; }
    // "http://ADDR:PORT" (https with TLS) with the port actually bound.
    std::string BaseUrl() const;

private:
    struct Upload;
    struct Callbacks;
    friend struct Callbacks;
    int Serve(MHD_Connection* connection, const char* url, const char* method, Upload& upload);

    TIsapiHostOptions options_;
    std::unique_ptr<TIsapiModule> module_;
    MHD_Daemon* daemon_ = nullptr;
    std::string address_;
    uint16_t port_ = 0;
    bool tls_ = false;
    bool stopCalled_ = false;
    std::atomic<bool> terminated_{false};  // the module has been told to end
};
