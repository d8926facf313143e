// The ceiling for the SOAP throughput benchmark: the fixed PingService answer
// sent through the hand-offs the host must make (an I/O thread reads the
// request, a host worker calls HttpExtensionProc, a thread of the module's
// pool ends the session), over the leanest front end we can write: raw epoll,
// each socket registered once, the answer sent by the thread that ends the
// session. The host's own pools are used, so the gap from fixed-responder is
// the cost of the hand-offs alone. One request at a time a connection, as wrk
// sends them. --work-us N busies the pool thread for N microseconds a
// request, to stand in for a module's own work.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fixed_answer.h"
#include "host_workers.h"
#include "isapi_host.h"
#include "isapi_thread_pool.h"

using namespace platform::isapihost;
using namespace platform::webbroker;

namespace {

const std::string kResponse = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                              std::to_string(sizeof kPingAnswer - 1) + "\r\n\r\n" + kPingAnswer;

// Held by its I/O thread while the socket is open and by the request under
// way; the last holder closes it.
struct Connection {
    int fd = -1;
    int epoll = -1;
    std::string input;  // the I/O thread's alone
    std::atomic<int> holders{1};
    EXTENSION_CONTROL_BLOCK ecb{};
};

void Release(Connection* connection) {
    if (--connection->holders > 0) return;
    close(connection->fd);
    delete connection;
}

void SendAll(int fd, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, 1000);
        } else {
            return;
        }
    }
}

BOOL EndSession(HCONN id, DWORD request, LPVOID, LPDWORD, LPDWORD) {
    auto* connection = static_cast<Connection*>(id);
    if (request != HSE_REQ_DONE_WITH_SESSION) return FALSE;
    SendAll(connection->fd, kResponse);
    Release(connection);
    return TRUE;
}

// Takes one whole request (head and Content-Length body) off the front of `input`.
bool TakeRequest(std::string& input) {
    size_t head = input.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    size_t length = 0;
    for (size_t line = input.find("\r\n") + 2; line < head; line = input.find("\r\n", line) + 2)
        if (strncasecmp(input.c_str() + line, "content-length:", 15) == 0)
            length = std::strtoul(input.c_str() + line + 15, nullptr, 10);
    if (input.size() < head + 4 + length) return false;
    input.erase(0, head + 4 + length);
    return true;
}

class Responder {
public:
    explicit Responder(int workMicroseconds)
        : pool_([workMicroseconds](EXTENSION_CONTROL_BLOCK*) { Busy(workMicroseconds); }) {}

    void Serve(int listener) {
        unsigned count = std::clamp(std::thread::hardware_concurrency(), TIsapiHost::kMinIoThreads,
                                    TIsapiHost::kMaxIoThreads);
        for (unsigned i = 0; i < count; ++i) {
            int epoll = epoll_create1(EPOLL_CLOEXEC);
            epolls_.push_back(epoll);
            std::thread([this, epoll] { Loop(epoll); }).detach();
        }
        std::thread([this, listener] { Accept(listener); }).detach();
    }

private:
    static void Busy(int microseconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
        while (std::chrono::steady_clock::now() < until) {
        }
    }

    void Accept(int listener) {
        int on = 1;
        for (size_t next = 0;; ++next) {
            int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE) usleep(1000);  // until a connection closes
                continue;
            }
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto* connection = new Connection;
            connection->fd = fd;
            connection->epoll = epolls_[next % epolls_.size()];
            connection->ecb.cbSize = sizeof connection->ecb;
            connection->ecb.ConnID = connection;
            connection->ecb.ServerSupportFunction = &EndSession;
            epoll_event event{EPOLLIN | EPOLLRDHUP | EPOLLET, {.ptr = connection}};
            epoll_ctl(connection->epoll, EPOLL_CTL_ADD, fd, &event);
        }
    }

    void Loop(int epoll) {
        epoll_event events[256];
        for (;;) {
            int count = epoll_wait(epoll, events, 256, -1);
            for (int i = 0; i < count; ++i) Read(static_cast<Connection*>(events[i].data.ptr));
        }
    }

    void Read(Connection* connection) {
        char buffer[16384];
        for (;;) {
            ssize_t n = recv(connection->fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                connection->input.append(buffer, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                break;
            } else {
                epoll_ctl(connection->epoll, EPOLL_CTL_DEL, connection->fd, nullptr);
                Release(connection);
                return;
            }
        }
        if (!TakeRequest(connection->input)) return;
        ++connection->holders;
        workers_.Post([this, connection] { pool_.HttpExtensionProc(&connection->ecb); });
    }

    TIsapiHostWorkers workers_{TIsapiHost::kWorkerThreads};
    TISAPIThreadPool pool_;
    std::vector<int> epolls_;
};

}  // namespace

int main(int argc, char** argv) {
    int work = 0;
    if (argc == 3 && std::strcmp(argv[1], "--work-us") == 0) work = std::atoi(argv[2]);
    else if (argc != 1) {
        std::fprintf(stderr, "usage: handoff-responder [--work-us N]\n");
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4096) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "handoff-responder: cannot listen on 127.0.0.1\n");
        return 1;
    }
    auto* responder = new Responder(work);  // its threads run until the process ends
    responder->Serve(listener);
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::_Exit(0);
}
