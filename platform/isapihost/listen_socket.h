// The host's listening socket, opened from "ADDR:PORT" ("127.0.0.1:8080",
// "localhost:8080", "[::1]:8080"; port 0 picks a free one).
#pragma once

#include <cstdint>
#include <string>

namespace platform::isapihost {

class TListenSocket {
public:
    // Resolves, binds and listens; throws std::runtime_error naming the
    // address and the reason (a port in use, an unknown host name...).
    explicit TListenSocket(const std::string& listen);
    ~TListenSocket();
    TListenSocket(const TListenSocket&) = delete;
    TListenSocket& operator=(const TListenSocket&) = delete;

    int Fd() const { return fd_; }
    uint16_t Port() const { return port_; }
    // The bound address as a URL writes it: "127.0.0.1" or "[::1]".
    const std::string& UrlHost() const { return urlHost_; }
    // Refuses every further connection while the socket stays open.
    void StopListening();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string urlHost_;
};

}  // namespace platform::isapihost
