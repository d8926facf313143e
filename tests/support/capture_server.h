// A loopback HTTP(S) server for tests: records each request (method, path,
// headers in arrival order, body) and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct CapturedRequest {
    std::string method, path, body;
    HeaderPairs headers;
    // Value of the first header of that name (any case); "<absent>" when none.
    std::string Header(const std::string& name) const;
    std::vector<std::string> HeaderNames() const;
};

struct Reply {
    int status = 200;
    std::string body;
    HeaderPairs headers;
};

class CaptureServer {
public:
    CaptureServer();  // plain HTTP
    CaptureServer(const std::string& keyPem, const std::string& certPem);  // HTTPS
    ~CaptureServer();

    std::string Url(const std::string& path = "/soap") const;  // on 127.0.0.1
    int Port() const { return port_; }

    // Replies are used in order; the last one stays for every later request.
    void Script(std::vector<Reply> replies);
    std::vector<CapturedRequest> Requests();
    int Connections();  // accepted so far

private:
    void Start(bool tls, const std::string& key, const std::string& cert);
    friend struct ServerCallbacks;

    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    bool tls_ = false;
    std::string key_, cert_;
    std::mutex mutex_;
    std::deque<Reply> replies_{Reply{}};
    std::vector<CapturedRequest> requests_;
    int connections_ = 0;
};
