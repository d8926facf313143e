// A loopback relay between the client and the real service: passes every
// request on unchanged and keeps, in order, the operation each SOAPAction names.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct MHD_Daemon;

class RecordingRelay {
public:
    // target is the base the request paths are appended to ("http://127.0.0.1:PORT").
    explicit RecordingRelay(std::string target);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    // "http://127.0.0.1:PORT", where the relay listens.
    std::string BaseUrl() const;
    // Operation names ("PingService", ...) of the requests relayed so far.
    std::vector<std::string> Operations();
    // The request bodies relayed so far, in the same order.
    std::vector<std::string> Bodies();
    void Clear();
    // Requests of this operation get "404 Not Found" instead of the service's answer.
    void Refuse(const std::string& operation);

private:
    friend struct RelayCallbacks;
    struct Answer {
        long status = 502;
        std::string contentType, body;
    };
    Answer Forward(const std::string& path, const std::string& soapAction, const std::string& body);
    // Records the request; false when its operation is to be refused.
    bool Record(const std::string& soapAction, const std::string& body);

    std::string target_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> operations_, bodies_;
    std::string refused_;
};
