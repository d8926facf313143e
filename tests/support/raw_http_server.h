// A loopback HTTP peer for tests that must see the request byte for byte:
// it keeps each request head as received (request line and header lines in
// order) and answers with a scripted raw response, or never answers.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_server.h"

class RawHttpServer {
public:
    // reply: the whole response sent to every request; empty never answers
    // (the connection stays open until the client or the server ends it).
    explicit RawHttpServer(std::string reply);

    int Port() const { return server_.Port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
    // Each request head received, up to and including its blank line.
    std::vector<std::string> Requests();
    // Runs on the connection's thread when a request head has arrived, before
    // the answer goes out, while the client waits. Set before any request is sent.
    std::function<void()> onRequest;

private:
    void Serve(int fd, const std::atomic<bool>& stop);

    std::string reply_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    LoopbackServer server_;  // last: stopped before the rest goes
};

// A complete response: status line, the given header lines, Content-Length
// and Connection: close, then body.
std::string RawReply(const std::string& statusLine, const std::string& body,
                     const std::string& headerLines = "");
