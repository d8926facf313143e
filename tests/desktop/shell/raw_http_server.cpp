#include "raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

RawHttpServer::RawHttpServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, (sockaddr*)&address, sizeof address) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, (sockaddr*)&address, &length) != 0)
        throw std::runtime_error("raw HTTP server did not start");
    port_ = ntohs(address.sin_port);
    stop_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread(&RawHttpServer::Serve, this);
}

RawHttpServer::~RawHttpServer() {
    uint64_t one = 1;
    if (write(stop_, &one, sizeof one) != sizeof one) std::terminate();
    thread_.join();
    close(stop_);
    close(listener_);
}

std::vector<std::string> RawHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool RawHttpServer::WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {}
    return !(fds[1].revents & POLLIN);
}

void RawHttpServer::Serve() {
    while (WaitReadable(listener_)) {
        int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        ServeConnection(connection);
        close(connection);
    }
}

void RawHttpServer::ServeConnection(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!WaitReadable(connection)) return;
        ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) return;
        head.append(buffer, got);
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
    }
    if (onRequest) onRequest();
    if (reply_.empty()) {
        while (WaitReadable(connection) && read(connection, buffer, sizeof buffer) > 0) {}
        return;
    }
    if (send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL) < 0) return;
    shutdown(connection, SHUT_WR);
}

std::string RawReply(const std::string& statusLine, const std::string& body,
                     const std::string& headerLines) {
    return statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
