// The floor for the SOAP throughput benchmark: libmicrohttpd in its fastest
// mode (epoll, an internal pool of 4 threads), answering every request with
// one fixed SOAP body after reading the upload.
#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixed_answer.h"

namespace {

// Reads the whole upload before answering, as a real SOAP endpoint must.
MHD_Result OnRequest(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*,
                     size_t* uploadSize, void** state) {
    // libmicrohttpd first calls the handler with *state null once the headers are read. Storing
    // any non-null pointer and returning MHD_YES marks the request as seen and asks for the upload
    // to follow.
    if (*state == nullptr) {
        *state = connection;
        return MHD_YES;
    }
    // Each later call that carries data hands over one chunk; setting *uploadSize to 0 marks it
    // consumed and discards it. The final call, with nothing left, falls through to the answer.
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    // With MHD_RESPMEM_PERSISTENT the static buffer is used in place, neither copied nor freed.
    MHD_Response* response =
        MHD_create_response_from_buffer(sizeof kPingAnswer - 1, const_cast<char*>(kPingAnswer), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, "Content-Type", "text/xml");
    MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Queueing keeps its own reference to the response, so it can be destroyed at once.
    MHD_destroy_response(response);
    return result;
}

}  // namespace

// SIGINT and SIGTERM are blocked before the daemon starts its threads, so those threads inherit
// the mask and the signals stay pending for sigwait below.
int main() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a client that has hung up then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which is read back after the daemon starts and
    // printed.
    address.sin_port = 0;
    unsigned flags = MHD_USE_EPOLL | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_TURBO | MHD_USE_ERROR_LOG;
    MHD_Daemon* daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &OnRequest, nullptr,
                                          MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                                          MHD_OPTION_THREAD_POOL_SIZE, 4u,
                                          MHD_OPTION_CONNECTION_TIMEOUT, 30u,
                                          MHD_OPTION_CONNECTION_LIMIT, 16384u, MHD_OPTION_END);
    if (daemon == nullptr) {
        std::fprintf(stderr, "fixed-responder: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(info->port));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    MHD_stop_daemon(daemon);
    return 0;
}
