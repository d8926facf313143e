/*
 * Runs a loopback HTTP or HTTPS server on libmicrohttpd that records each request's method, URL,
 * headers and body and answers it from a scripted queue of replies. The callbacks run on the
 * daemon's internal polling thread, and they share requests_, replies_ and connections_ with the
 * test thread under mutex_. Each request passes through OnRequest several times: headers first,
 * then upload chunks, then a final answering call. OnCompleted frees the per-request record.
 * Script replaces the queue; its last reply keeps answering once the others are used up.
 */
#include "capture_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <stdexcept>
#include <strings.h>

// Matches case-insensitively and returns the first header with that name, or "<absent>".
std::string CapturedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "<absent>";
}

// Keeps the arrival order and any duplicates.
std::vector<std::string> CapturedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers) names.push_back(header.first);
    return names;
}

struct ServerCallbacks {
    // A header without a value is stored as an empty string.
    static MHD_Result Collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
        static_cast<CapturedRequest*>(cls)->headers.emplace_back(key, value ? value : "");
        return MHD_YES;
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char*, const char* upload,
                                size_t* uploadSize, void** state) {
        auto* server = static_cast<CaptureServer*>(cls);
        // On the first call only the headers are known; the record is kept in *state for the
        // following calls of the same request.
        if (!*state) {
            auto* request = new CapturedRequest{method, url, "", {}};
            MHD_get_connection_values(connection, MHD_HEADER_KIND, Collect, request);
            *state = request;
            return MHD_YES;
        }
        auto* request = static_cast<CapturedRequest*>(*state);
        // Setting *uploadSize to 0 tells the library this chunk was consumed; otherwise it would
        // be delivered again.
        if (*uploadSize) {
            request->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        Reply reply;
        {
            std::lock_guard lock(server->mutex_);
            server->requests_.push_back(*request);
            reply = server->replies_.front();
            // The last reply is never popped, so a script {A, B} answers A, then B for every later
            // request.
            if (server->replies_.size() > 1) server->replies_.pop_front();
        }
        // The body is copied because reply is local and goes away when the function returns.
        MHD_Response* response = MHD_create_response_from_buffer(
            reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
        for (const auto& [key, value] : reply.headers)
            MHD_add_response_header(response, key.c_str(), value.c_str());
        MHD_Result result = MHD_queue_response(connection, reply.status, response);
        MHD_destroy_response(response);
        return result;
    }

    // Frees the record made on the first OnRequest call.
    static void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<CapturedRequest*>(*state);
        *state = nullptr;
    }

    // Counts connections, not requests, so several requests sent over one kept-alive connection
    // count once.
    static void OnConnection(void* cls, MHD_Connection*, void**,
                             MHD_ConnectionNotificationCode code) {
        auto* server = static_cast<CaptureServer*>(cls);
        if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
        std::lock_guard lock(server->mutex_);
        ++server->connections_;
    }
};

CaptureServer::CaptureServer() { Start(false, "", ""); }

CaptureServer::CaptureServer(const std::string& keyPem, const std::string& certPem) {
    Start(true, keyPem, certPem);
}

void CaptureServer::Start(bool tls, const std::string& key, const std::string& cert) {
    tls_ = tls;
    key_ = key;
    cert_ = cert;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero so the system picks a free one, read back once the daemon runs.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | (tls ? MHD_USE_TLS : 0);
    // Without TLS, MHD_OPTION_END takes the key option's place, so the key and certificate
    // arguments after it are not read.
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, ServerCallbacks::OnRequest, this,
        MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_NOTIFY_COMPLETED, ServerCallbacks::OnCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, ServerCallbacks::OnConnection, this,
        tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, key_.c_str(),
        MHD_OPTION_HTTPS_MEM_CERT, cert_.c_str(), MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("capture server did not start");
    port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
}

// Stops the daemon and its polling thread.
CaptureServer::~CaptureServer() { MHD_stop_daemon(daemon_); }

std::string CaptureServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// An empty list becomes a single default Reply, so the queue always has a front for OnRequest to
// read.
void CaptureServer::Script(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    replies_.assign(replies.begin(), replies.end());
    if (replies_.empty()) replies_.push_back(Reply{});
}

// Returns a copy taken under the lock, so the caller can read it while requests keep arriving.
std::vector<CapturedRequest> CaptureServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

int CaptureServer::Connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}
