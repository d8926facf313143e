/*
 * Serves each connection once. It reads the request head, records it under the mutex and runs
 * onRequest. Then it either writes the scripted reply and shuts down its sending side, or, with an
 * empty reply, reads until the client or the server ends the connection.
 */
#include "raw_http_server.h"

#include <sys/socket.h>

RawHttpServer::RawHttpServer(std::string reply)
    : reply_(std::move(reply)), server_([this](int fd, const std::atomic<bool>& stop) { Serve(fd, stop); }) {}

std::vector<std::string> RawHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpServer::Serve(int fd, const std::atomic<bool>& stop) {
    std::string head = ReadRequestHead(fd, stop);
    // A head without its blank line is neither recorded nor answered. This happens when the client
    // closed or stop came first.
    if (head.find("\r\n\r\n") == std::string::npos) return;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
    }
    if (onRequest) onRequest();
    if (reply_.empty()) {
        ReadUntilClosed(fd, stop);
        return;
    }
    if (WriteAll(fd, reply_)) shutdown(fd, SHUT_WR);
}

std::string RawReply(const std::string& statusLine, const std::string& body,
                     const std::string& headerLines) {
    return statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
