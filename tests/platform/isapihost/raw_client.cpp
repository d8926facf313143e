/*
 * Gives tests a plain TCP client that connects to the host from a chosen IPv4 loopback source
 * address, sends raw bytes and reads with deadlines. It also has helpers that take the port from a
 * base URL and probe for a refused connection. Each read loop polls, then receives without
 * blocking, and marks the client closed on end of stream or a hard error. Once closed, Send,
 * ClosedWithin and the read methods return without touching the socket further.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Accepts any IPv4 text, not only 127.x; inet_pton returns 1 only for a valid address, and
// anything else throws.
sockaddr_in Loopback(const std::string& address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    return result;
}

}  // namespace

RawClient::RawClient(const std::string& source, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    // Port 0 lets the kernel pick the source port; binding before connecting fixes the source
    // address, so clients can come from distinct loopback addresses.
    sockaddr_in from = Loopback(source, 0);
    sockaddr_in to = Loopback("127.0.0.1", port);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        // errno is read before close, which could overwrite it.
        std::string reason = std::strerror(errno);
        close(fd_);
        throw std::runtime_error("cannot connect from " + source + ": " + reason);
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::Send(const std::string& bytes) {
    // A zero wait only checks whether the host has already closed, so nothing is sent on a dropped
    // connection.
    if (closed_ || ClosedWithin(std::chrono::milliseconds(0))) return false;
    // MSG_NOSIGNAL turns a write to a reset connection into an error instead of SIGPIPE; a short
    // write also counts as failure.
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RawClient::ClosedWithin(std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (!closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd watch{fd_, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
        char buffer[4096];
        ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
        // Incoming data is discarded and polling continues until the deadline; only end of stream
        // or an error other than EAGAIN or EINTR counts as closed.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) closed_ = true;
    }
    return true;
}

std::string RawClient::ReadUntilQuiet(std::chrono::milliseconds silence, bool& closed) {
    std::string received;
    pollfd watch{fd_, POLLIN, 0};
    // Stops after the first silence of the given length, so the total time has no bound while the
    // host keeps sending.
    while (!closed_ && poll(&watch, 1, static_cast<int>(silence.count())) > 0) {
        char buffer[4096];
        ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0) received.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
    }
    closed = closed_;
    return received;
}

namespace {

// Whether `received` holds a whole answer: its head and as much body as it declares.
bool WholeAnswer(const std::string& received) {
    size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    size_t length = 0;
    if (size_t field = received.find("Content-Length: "); field < headEnd)
        length = std::stoul(received.substr(field + 16));
    return received.size() >= headEnd + 4 + length;
}

}  // namespace

std::string RawClient::ReadUntil(const std::string& mark, std::chrono::milliseconds limit) {
    return ReadWhileNot([&mark](const std::string& received) { return received.find(mark) != std::string::npos; },
                        limit);
}

std::string RawClient::ReadAnswer(std::chrono::milliseconds wait) {
    return ReadWhileNot(WholeAnswer, wait);
}

std::string RawClient::ReadWhileNot(const std::function<bool(const std::string&)>& done,
                                    std::chrono::milliseconds limit) {
    std::string received;
    auto until = std::chrono::steady_clock::now() + limit;
    while (!closed_ && !done(received)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd watch{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0) received.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
    }
    return received;
}

uint16_t PortOf(const std::string& baseUrl) {
    // Takes the digits after the last colon, which also works for a bracketed IPv6 address.
    return static_cast<uint16_t>(std::stoul(baseUrl.substr(baseUrl.rfind(':') + 1)));
}

bool ConnectionRefused(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = Loopback("127.0.0.1", port);
    // True only when connect fails with ECONNREFUSED; a successful connect or any other error
    // gives false.
    bool refused = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0 && errno == ECONNREFUSED;
    close(fd);
    return refused;
}
