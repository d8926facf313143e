#include "isapi_host.h"

#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ascii_case.h"
#include "body_buffer.h"
#include "connection_acceptor.h"
#include "connection_deadlines.h"
#include "host_workers.h"
#include "isapi_request.h"
#include "listen_socket.h"
#include "request_head_check.h"
#include "request_target.h"
#include "server_variables.h"
#include "thread_annotations.h"

using namespace platform::sysutils;

namespace platform::isapihost {

// One request handed to the module, from the suspension of its connection
// to the answer. What the request brings is copied out of the server's memory
// on the I/O thread, so a worker never reads a connection the server owns.
struct TIsapiHost::Exchange {
    MHD_Connection* connection;
    std::string url, method;
    TServerVariables variables;  // the request headers, then the server's own
    sockaddr_storage client{};
    std::shared_ptr<TIsapiRequest> request;
    std::atomic<DWORD> status{HSE_STATUS_PENDING};  // what HttpExtensionProc answered, when not pending
    std::atomic<bool> resumed{false};
    bool abandoned = false;  // never reached the module, or it never ended the session; set before the resumption
    // Guarded by the lock of the shard of InFlight that lists the request.
    Exchange* previous = nullptr;  // in the list of waiting requests
    Exchange* next = nullptr;
    bool listed = false;
};

// What the server keeps of one request between the calls of its handler.
struct TIsapiHost::Upload {
    std::string rawUri;
    TBodyBuffer body;
    bool started = false;
    unsigned refusal = 0;  // 413 or 503: the rest of the body is dropped, and the request refused once it is in
    std::shared_ptr<Exchange> exchange;  // once handed to the module
};

// The requests whose connections wait suspended for the module. Each is
// resumed exactly once: when the module ends its session, or, at the stop,
// when the module has been terminated without ending it. Resumptions run
// side by side; the stop waits for those under way before the daemon ends.
// The waiting requests are kept in several lists, each with its own lock, so
// the threads that hand requests over and end them seldom wait for each other.
class TIsapiHost::InFlight {
public:
    // False once the host stops: the request is not to reach the module.
    bool Add(Exchange& exchange) {
        Shard& shard = ShardOf(exchange);
        std::lock_guard guard(shard.lock);
        if (closed_) return false;
        exchange.next = shard.head;
        if (shard.head) shard.head->previous = &exchange;
        shard.head = &exchange;
        exchange.listed = true;
        return true;
    }
    void Resume(Exchange& exchange) {
        if (exchange.resumed.exchange(true)) return;
        Unlist(exchange);
        std::shared_lock daemonRuns(daemon_);
        if (!sealed_) MHD_resume_connection(exchange.connection);
    }
    // Holds every shard's lock at once, which the lock analysis cannot follow.
    void Close() NO_THREAD_SAFETY_ANALYSIS {
        for (Shard& shard : shards_) shard.lock.lock();
        closed_ = true;
        for (Shard& shard : shards_) shard.lock.unlock();
    }
    void AbandonAll() {
        std::unique_lock daemonRuns(daemon_);
        for (Shard& shard : shards_) {
            std::lock_guard guard(shard.lock);
            for (Exchange *exchange = shard.head, *next; exchange; exchange = next) {
                next = exchange->next;  // a resumed request may be answered and freed at once
                exchange->listed = false;
                if (exchange->resumed.exchange(true)) continue;  // its resumption waits for the daemon's lock
                exchange->abandoned = true;
                MHD_resume_connection(exchange->connection);
            }
            shard.head = nullptr;
        }
    }
    // After this no resumption reaches the daemon, which may then stop.
    void Seal() {
        std::unique_lock daemonRuns(daemon_);
        sealed_ = true;
    }

private:
    struct Shard {
        std::mutex lock;
        Exchange* head GUARDED_BY(lock) = nullptr;
    };
    static constexpr size_t kShards = 16;

    Shard& ShardOf(const Exchange& exchange) {
        return shards_[(reinterpret_cast<uintptr_t>(&exchange) / alignof(Exchange)) % kShards];
    }
    void Unlist(Exchange& exchange) {
        Shard& shard = ShardOf(exchange);
        std::lock_guard guard(shard.lock);
        if (!exchange.listed) return;
        exchange.listed = false;
        if (exchange.previous) exchange.previous->next = exchange.next;
        else shard.head = exchange.next;
        if (exchange.next) exchange.next->previous = exchange.previous;
    }

    std::array<Shard, kShards> shards_;
    bool closed_ = false;  // written under every shard's lock, read under one
    std::shared_mutex daemon_;
    bool sealed_ = false;  // guarded by daemon_
};

namespace {

constexpr auto kStopWait = std::chrono::seconds(120);     // for the workers to hand over their requests
constexpr auto kAnswerWait = std::chrono::seconds(10);    // for the last answers to go out at the stop
constexpr auto kModuleTermination = std::chrono::seconds(122);  // TerminateExtension: its pool, then 2 s
static_assert(kStopWait + kModuleTermination + kAnswerWait < TIsapiHost::kDrainTime);
constexpr unsigned kReservedFiles = 256;                  // the module's own files and sockets
// A chunked body's first buffer; it doubles as the body grows.
constexpr size_t kChunkedStartBytes = 4096;
constexpr size_t kMiB = 1024 * 1024;
constexpr const char* kTooLarge = "Request body larger than 1 MiB\n";
constexpr const char* kOverBudget =
    "Service Unavailable: the request bodies under way fill the server's memory for them; try again later\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

rlim_t OpenFilesLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return RLIM_INFINITY;
    return limit.rlim_cur;
}

// The global cap, kept below the open-files limit so accepting never fails for want of descriptors.
unsigned ConnectionCap() {
    rlim_t files = OpenFilesLimit();
    if (files == RLIM_INFINITY) return TIsapiHost::kMaxConnections;
    if (files <= 2 * kReservedFiles) return static_cast<unsigned>(files / 2);
    return static_cast<unsigned>(std::min<rlim_t>(TIsapiHost::kMaxConnections, files - kReservedFiles));
}

unsigned IoThreads() {
    return std::clamp(std::thread::hardware_concurrency(), TIsapiHost::kMinIoThreads, TIsapiHost::kMaxIoThreads);
}

// The acceptor keeps the cap. The server's own limit, which it splits evenly
// over its I/O threads and which its threads deadlock on when reached, is set
// so that each thread's share exceeds the descriptors the process may hold at all.
unsigned ServerConnectionLimit() {
    rlim_t files = OpenFilesLimit();
    rlim_t most = std::numeric_limits<unsigned>::max() / IoThreads();
    return static_cast<unsigned>(IoThreads() * std::min(files, most));
}

MHD_Result SendPlain(MHD_Connection* connection, unsigned status, const std::string& text, bool close = false) {
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", "text/plain");
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result CollectHeader(void* target, MHD_ValueKind, const char* key, const char* value) {
    static_cast<TServerVariables*>(target)->AddHeader(key, value ? value : "");
    return MHD_YES;
}

std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

void ClientAddress(const sockaddr_storage& client, std::string& address, std::string& port) {
    if (client.ss_family != AF_INET && client.ss_family != AF_INET6) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    socklen_t length = client.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&client), length, host, sizeof(host), service,
                    sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        address = host;
        port = service;
    }
}

std::string Variable(const TServerVariables& variables, std::string_view name) {
    std::string_view value;
    return variables.Find(name, value) ? std::string(value) : std::string();
}

// What the acceptor knows a connection by.
struct Peer {
    int fd = -1;
    const sockaddr* address = nullptr;
};

Peer PeerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return {fd ? fd->connect_fd : -1, address ? address->client_addr : nullptr};
}

TConnectionDeadlines::Entry* DeadlineOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<TConnectionDeadlines::Entry*>(info->socket_context) : nullptr;
}

// The path below the prefix, or nothing when the path lies outside it.
std::optional<std::string_view> PathBelowPrefix(std::string_view path, const std::string& prefix) {
    if (prefix == "/") return path;
    if (!StartsWithNoCase(path, prefix)) return std::nullopt;
    std::string_view below = path.substr(prefix.size());
    if (below.empty() || below.front() == '/') return below;
    return std::nullopt;
}

// 0 once the buffer has room for `needed` bytes in all, else the status that
// refuses the body. The buffer doubles, so a body is copied a few times at most.
unsigned Grow(TBodyBuffer& body, const std::shared_ptr<TBodyBudget>& budget, size_t needed) {
    if (needed > TIsapiHost::kMaxBodyBytes) return 413;
    size_t capacity = std::clamp(2 * body.Capacity(), needed, TIsapiHost::kMaxBodyBytes);
    return body.Reserve(budget, capacity) ? 0 : 503;
}

// The library's complaints reach standard error while the daemon starts (a
// bad key or certificate); later ones are about single connections, such as
// each slow client closed at its deadline, and would flood the log under attack.
void LogServerMessage(void* starting, const char* format, va_list arguments) {
    if (!static_cast<std::atomic<bool>*>(starting)->load()) return;
    std::fputs("isapi-host: ", stderr);
    std::vfprintf(stderr, format, arguments);
}

}  // namespace

struct TIsapiHost::Callbacks {
    // The head deadline runs from the acceptance of a connection and again
    // from the end of each answer, so it also bounds a kept-alive connection
    // that sends nothing more.
    static void Connection(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
        auto* host = static_cast<TIsapiHost*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info) return;
            auto* entry = host->deadlines_->Add(info->connect_fd);
            entry->Arm(std::chrono::seconds(host->options_.headSeconds));
            *context = entry;
        } else {
            if (*context) host->deadlines_->Remove(static_cast<TConnectionDeadlines::Entry*>(*context));
            *context = nullptr;
            host->acceptor_->Closed(PeerOf(connection).fd);
        }
    }

    static void* LogUri(void*, const char* uri, MHD_Connection*) {
        auto* upload = new Upload;
        upload->rawUri = uri ? uri : "";
        return upload;
    }

    static void Completed(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
        auto* host = static_cast<TIsapiHost*>(self);
        auto* upload = static_cast<Upload*>(*state);
        if (upload && upload->exchange) --host->unanswered_;
        delete upload;
        *state = nullptr;
        if (auto* deadline = DeadlineOf(connection)) deadline->Arm(std::chrono::seconds(host->options_.headSeconds));
    }

    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* data, size_t* size, void** state) {
        auto* host = static_cast<TIsapiHost*>(self);
        auto* upload = static_cast<Upload*>(*state);
        if (!upload) return MHD_NO;
        if (!upload->started) return Started(*host, connection, method, version, *upload);
        if (*size > 0) {
            Store(*host, *upload, data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (upload->exchange) return static_cast<MHD_Result>(host->Answer(connection, *upload));
        if (auto* deadline = DeadlineOf(connection)) deadline->Disarm();
        if (upload->refusal == 413) return SendPlain(connection, 413, kTooLarge);
        if (upload->refusal == 503) return SendPlain(connection, 503, kOverBudget, true);
        return static_cast<MHD_Result>(host->Dispatch(connection, url, method, *upload));
    }

    // The whole head is in: from here the body has its own deadline. A head
    // that could be read two ways is refused before its body is read, and the
    // connection closed, since where its next request begins is unknown.
    static MHD_Result Started(TIsapiHost& host, MHD_Connection* connection, const char* method, const char* version,
                              Upload& upload) {
        upload.started = true;
        if (THeadVerdict verdict = CheckRequestHead(connection, method, version); verdict.status)
            return SendPlain(connection, verdict.status, verdict.reason, true);
        if (PathHoldsEncodedNul(upload.rawUri))
            return SendPlain(connection, 400, "Bad Request: the path holds an encoded NUL (%00)\n", true);
        if (auto* deadline = DeadlineOf(connection)) deadline->Arm(std::chrono::seconds(host.options_.bodySeconds));
        std::string declared = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
        size_t length = declared.empty() ? 0 : std::strtoull(declared.c_str(), nullptr, 10);
        if (length > kMaxBodyBytes) return SendPlain(connection, 413, kTooLarge);
        // The head check lets a Transfer-Encoding through only as "chunked".
        if (length == 0 && !Header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING).empty()) length = kChunkedStartBytes;
        // A declared body takes its whole length before its first byte is
        // read: a slow upload holds what it will need, never more.
        if (length > 0 && !upload.body.Reserve(host.bodyBudget_, length))
            return SendPlain(connection, 503, kOverBudget, true);
        return MHD_YES;
    }

    // Only a chunked body outgrows the buffer it started with. The server
    // cannot answer before the body is in, so a refused body's rest is
    // dropped unstored until then.
    static void Store(TIsapiHost& host, Upload& upload, const char* data, size_t size) {
        if (upload.refusal) return;
        TBodyBuffer& body = upload.body;
        if (!body.Fits(size)) upload.refusal = Grow(body, host.bodyBudget_, body.Size() + size);
        if (upload.refusal) {
            body = TBodyBuffer();  // its memory goes back at once
            return;
        }
        body.Append(data, size);
    }
};

TIsapiHost::TIsapiHost(TIsapiHostOptions options)
    : options_(std::move(options)),
      inFlight_(std::make_shared<InFlight>()),
      connectionCap_(ConnectionCap()),
      bodyBudget_(std::make_shared<TBodyBudget>(size_t{options_.bodyBudgetMiB} * kMiB, connectionCap_)) {}

TIsapiHost::~TIsapiHost() { Stop(); }

void TIsapiHost::Start() {
    listen_ = std::make_unique<TListenSocket>(options_.listen);
    module_ = std::make_unique<TIsapiModule>(options_.module);
    HSE_VERSION_INFO version{};
    if (!module_->GetExtensionVersion(&version))
        throw std::runtime_error("module " + options_.module + " refused to start (GetExtensionVersion)");
    unsigned shortest = std::min(options_.headSeconds, options_.bodySeconds);
    deadlines_ = std::make_unique<TConnectionDeadlines>(std::chrono::milliseconds(std::min(1000u, shortest * 100)));
    workers_ = std::make_unique<TIsapiHostWorkers>(kWorkerThreads);
    acceptor_ = std::make_unique<TConnectionAcceptor>(listen_->Fd(), options_.maxPerAddress, connectionCap_);
    StartDaemon();
    acceptor_->Start([this](int fd, const sockaddr* address, socklen_t length) {
        return MHD_add_connection(daemon_, fd, address, length) == MHD_YES;
    });
}

void TIsapiHost::StartDaemon() {
    std::string cert, key;
    tls_ = !options_.tlsCert.empty();
    // The host accepts connections itself and hands them over. The server
    // then spreads them evenly over its I/O threads, where its own accepting
    // leaves most on whichever thread woke first; and stopping needs no
    // quiescing of the server, which races with its own threads over the
    // listening socket's place in their epoll sets.
    unsigned flags = MHD_USE_EPOLL | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC | MHD_USE_ERROR_LOG;
    std::vector<MHD_OptionItem> items = {
        // Options of a function and its argument take the function as the number.
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&LogServerMessage), &starting_},
        {MHD_OPTION_THREAD_POOL_SIZE, IoThreads(), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Callbacks::Connection), this},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Callbacks::LogUri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Callbacks::Completed), this},
        {MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, ServerConnectionLimit(), nullptr},
        // In this library version -1 is the level that refuses blanks between
        // a header's name and its colon ("Content-Length : 5" would otherwise
        // pass as another header and its body as the next request). The check
        // of level 1, Host, answers with its status line twice, so the host
        // checks Host itself (request_head_check).
        {MHD_OPTION_STRICT_FOR_CLIENT, -1, nullptr},
    };
    if (tls_) {
        cert = ReadFile(options_.tlsCert);
        key = ReadFile(options_.tlsKey);
        flags |= MHD_USE_TLS;
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key.data()});
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, cert.data()});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    starting_ = true;
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Callbacks::OnRequest, this, MHD_OPTION_ARRAY,
                               items.data(), MHD_OPTION_END);
    starting_ = false;
    if (!daemon_) throw std::runtime_error("cannot start serving on " + options_.listen);
}

uint16_t TIsapiHost::Port() const { return listen_ ? listen_->Port() : 0; }

std::string TIsapiHost::BaseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://" + (listen_ ? listen_->UrlHost() : "") + ":" +
           std::to_string(Port());
}

void TIsapiHost::Stop() {
    if (!daemon_ || stopCalled_) return;
    stopCalled_ = true;
    stopping_ = true;
    inFlight_->Close();
    acceptor_->Stop();
    listen_->StopListening();
    // Requests already taken reach the module, which finishes them as it terminates.
    workers_->Stop(kStopWait);
    module_->TerminateExtension(HSE_TERM_MUST_UNLOAD);
    inFlight_->AbandonAll();
    WaitForAnswers();
    inFlight_->Seal();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    deadlines_.reset();
}

void TIsapiHost::WaitForAnswers() {
    auto until = std::chrono::steady_clock::now() + kAnswerWait;
    while (unanswered_ > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// On an I/O thread: the request is only checked and handed over; the host's
// workers do the rest, so the I/O threads keep to the sockets.
int TIsapiHost::Dispatch(MHD_Connection* connection, const char* url, const char* method, Upload& upload) {
    std::string_view path = TargetPath(url ? url : "");
    if (!PathBelowPrefix(path, options_.prefix)) return SendPlain(connection, 404, "Not Found\n");
    if (stopping_) return SendPlain(connection, 503, "Service Unavailable\n", true);
    auto exchange = std::make_shared<Exchange>();
    exchange->connection = connection;
    exchange->url = path;
    exchange->method = method ? method : "";
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &exchange->variables);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info && info->client_addr) {
        size_t length = info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        std::memcpy(&exchange->client, info->client_addr, std::min(length, sizeof(exchange->client)));
    }
    upload.exchange = exchange;
    ++unanswered_;
    Peer peer = PeerOf(connection);
    acceptor_->Busy(peer.fd, peer.address, true);
    MHD_suspend_connection(connection);
    workers_->Post([this, exchange, &upload] { HandOver(*exchange, upload); });
    return MHD_YES;
}

// On a worker, while the connection is suspended: the upload stays put until
// the session ends.
void TIsapiHost::HandOver(Exchange& exchange, Upload& upload) {
    exchange.request = MakeRequest(exchange, upload);
    if (!inFlight_->Add(exchange)) {
        exchange.abandoned = true;
        inFlight_->Resume(exchange);
        return;
    }
    exchange.request->BeginSession([inFlight = inFlight_, raw = &exchange] { inFlight->Resume(*raw); });
    DWORD status = module_->HttpExtensionProc(exchange.request->ControlBlock());
    if (status == HSE_STATUS_PENDING) return;  // the module ends the session itself
    exchange.status = status;
    exchange.request->EndSession();
}

std::shared_ptr<TIsapiRequest> TIsapiHost::MakeRequest(Exchange& exchange, Upload& upload) {
    std::string pathInfo(*PathBelowPrefix(exchange.url, options_.prefix));
    size_t mark = upload.rawUri.find('?');
    std::string query = mark == std::string::npos ? "" : upload.rawUri.substr(mark + 1);
    TServerVariables& variables = exchange.variables;
    std::string contentType = Variable(variables, "HTTP_CONTENT_TYPE");
    std::string remoteAddress, remotePort;
    ClientAddress(exchange.client, remoteAddress, remotePort);
    std::string serverName = Variable(variables, "HTTP_HOST");
    size_t portMark = serverName.rfind(':');
    if (portMark != std::string::npos && serverName.find(']', portMark) == std::string::npos)
        serverName.resize(portMark);
    if (serverName.empty()) serverName = listen_->UrlHost();
    variables.Add("REQUEST_METHOD", exchange.method);
    variables.Add("PATH_INFO", pathInfo);
    variables.Add("QUERY_STRING", query);
    variables.Add("CONTENT_TYPE", contentType);
    variables.Add("CONTENT_LENGTH", std::to_string(upload.body.Size()));
    variables.Add("REMOTE_ADDR", remoteAddress);
    variables.Add("REMOTE_HOST", remoteAddress);
    variables.Add("REMOTE_PORT", remotePort);
    variables.Add("HTTPS", tls_ ? "on" : "off");
    variables.Add("SERVER_PORT", std::to_string(Port()));
    variables.Add("SERVER_PORT_SECURE", tls_ ? "1" : "0");
    variables.Add("SERVER_NAME", serverName);
    variables.Add("SERVER_PROTOCOL", "HTTP/1.1");
    variables.Add("SCRIPT_NAME", options_.prefix);
    variables.Add("URL", exchange.url);
    return std::make_shared<TIsapiRequest>(exchange.method, std::move(pathInfo), std::move(query),
                                           std::move(contentType), std::move(upload.body), std::move(variables));
}

// Called again once the connection is resumed.
int TIsapiHost::Answer(MHD_Connection* connection, Upload& upload) {
    Exchange& exchange = *upload.exchange;
    Peer peer = PeerOf(connection);
    acceptor_->Busy(peer.fd, peer.address, false);
    // The module may still write into a request it never ended; it keeps it.
    if (exchange.abandoned) return SendPlain(connection, 503, "Service Unavailable\n", true);
    TIsapiRequest::Answer answer = exchange.request->TakeAnswer();
    if (!answer.headerSent && answer.body.empty() && exchange.status == HSE_STATUS_ERROR)
        return SendPlain(connection, 500, "Internal Server Error\n");
    // The body goes to the server as it is; the server frees it once sent.
    auto* body = new std::string(std::move(answer.body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); }, body);
    if (!response) {
        delete body;
        return MHD_NO;
    }
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (stopping_) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return result;
}

}  // namespace platform::isapihost
