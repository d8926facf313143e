// A plain TCP client for the slow-client tests: it connects from a chosen
// loopback source address and sends exactly the bytes it is told, when told.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <string>

class RawClient {
public:
    // Connects from `source` (e.g. "127.0.0.3") to 127.0.0.1:port; throws when it cannot.
    RawClient(const std::string& source, uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&& other) noexcept : fd_(other.fd_), closed_(other.closed_.load()) { other.fd_ = -1; }

    // False once the server has closed the connection (or refused to keep it).
    bool Send(const std::string& bytes);
    // Whether the server closes the connection within `wait`; what it sent
    // before closing is read and dropped.
    bool ClosedWithin(std::chrono::milliseconds wait);
    // What the server sends until it closes the connection or has been
    // silent for `silence`; `closed` tells which.
    std::string ReadUntilQuiet(std::chrono::milliseconds silence, bool& closed);
    // What the server sends until it has sent `mark`, closed the connection,
    // or `limit` has passed.
    std::string ReadUntil(const std::string& mark, std::chrono::milliseconds limit);
    // One whole answer (its head and the body its Content-Length gives); what
    // came before the server closed, or before `wait` passed, when it did.
    std::string ReadAnswer(std::chrono::milliseconds wait);

private:
    // What the server sends until `done` holds for it, the connection closes, or `limit` passes.
    std::string ReadWhileNot(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit);

    int fd_ = -1;
    std::atomic<bool> closed_{false};  // the trickling thread sends while the test watches
};

// The port of a base URL such as "http://127.0.0.1:8080".
uint16_t PortOf(const std::string& baseUrl);
// Whether a connection to 127.0.0.1:port is refused.
bool ConnectionRefused(uint16_t port);
