// A web server over libmicrohttpd that serves one ISAPI extension module
// under a URL prefix. A few I/O threads hold every connection (epoll); while
// the module works on a request its connection is suspended and holds no
// thread, and the module is only ever called from the host's worker threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host_options.h"
#include "isapi_module.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace platform::isapihost {

class TBodyBudget;
class TListenSocket;
class TConnectionAcceptor;
class TConnectionDeadlines;
class TIsapiHostWorkers;
class TIsapiRequest;

class TIsapiHost {
public:
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr unsigned kIdleTimeoutSeconds = 30;  // silence, in any phase
    static constexpr unsigned kMaxConnections = 16384;   // from all addresses together
    // One I/O thread a core, at least kMinIoThreads: under many connections
    // the I/O threads are the busiest, each answer costing them the suspension
    // and resumption of its connection besides the reading and writing.
    static constexpr unsigned kMinIoThreads = 4;
    static constexpr unsigned kMaxIoThreads = 64;
    // Enough for the module's 32 web-module instances and the refusals beyond
    // them when the module runs each request on the calling thread.
    static constexpr int kWorkerThreads = 64;
    // The longest a stop may take: the workers finishing their requests, the
    // module's own termination (up to 122 s), the last answers going out.
    static constexpr std::chrono::seconds kDrainTime{270};

    explicit TIsapiHost(TIsapiHostOptions options);
    ~TIsapiHost();
    TIsapiHost(const TIsapiHost&) = delete;
    TIsapiHost& operator=(const TIsapiHost&) = delete;

    // Loads the module, calls GetExtensionVersion and starts listening.
    // Throws std::runtime_error naming what failed.
    void Start();
    // Stops accepting, lets the requests under way finish and the module
    // terminate (TerminateExtension), then stops serving; later calls do nothing.
    void Stop();

    uint16_t Port() const;
    // "http://ADDR:PORT" (https with TLS) with the port actually bound.
    std::string BaseUrl() const;

private:
    struct Upload;
    struct Exchange;
    class InFlight;
    struct Callbacks;
    friend struct Callbacks;
    int Dispatch(MHD_Connection* connection, const char* url, const char* method, Upload& upload);
    void HandOver(Exchange& exchange, Upload& upload);
    std::shared_ptr<TIsapiRequest> MakeRequest(Exchange& exchange, Upload& upload);
    int Answer(MHD_Connection* connection, Upload& upload);
    void StartDaemon();
    void WaitForAnswers();

    TIsapiHostOptions options_;
    std::unique_ptr<TIsapiModule> module_;
    std::unique_ptr<TListenSocket> listen_;
    std::unique_ptr<TConnectionDeadlines> deadlines_;
    std::unique_ptr<TIsapiHostWorkers> workers_;
    std::unique_ptr<TConnectionAcceptor> acceptor_;  // accepting from after the daemon starts to the stop
    std::shared_ptr<InFlight> inFlight_;  // shared: a module thread may end a session late
    const unsigned connectionCap_;  // from all addresses together, below the open-files limit
    std::shared_ptr<TBodyBudget> bodyBudget_;  // shared with the bodies, which a module may keep late too
    MHD_Daemon* daemon_ = nullptr;
    bool tls_ = false;
    bool stopCalled_ = false;
    std::atomic<bool> starting_{false};  // the daemon's messages are shown only meanwhile
    std::atomic<bool> stopping_{false};
    std::atomic<int> unanswered_{0};  // requests handed to the module whose answer is not sent yet
};

}  // namespace platform::isapihost
