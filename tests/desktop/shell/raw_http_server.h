// A loopback HTTP peer for tests that must see the request byte for byte:
// it keeps each request head as received (request line and header lines in
// order) and answers with a scripted raw response, or never answers.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawHttpServer {
public:
    // reply: the whole response sent to every request; empty never answers
    // (the connection stays open until the server stops).
    explicit RawHttpServer(std::string reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Each request head received, up to and including its blank line.
    std::vector<std::string> Requests();
    // Runs on the server's thread when a request head has arrived, before the
    // answer goes out, while the client waits. Set before any request is sent.
    std::function<void()> onRequest;

private:
    void Serve();
    void ServeConnection(int connection);
    bool WaitReadable(int fd);  // false once stopping

    std::string reply_;
    int listener_ = -1;
    int stop_ = -1;  // eventfd that ends the serving thread
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A complete response: status line, the given header lines, Content-Length
// and Connection: close, then body.
std::string RawReply(const std::string& statusLine, const std::string& body,
                     const std::string& headerLines = "");
