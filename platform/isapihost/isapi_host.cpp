#include "isapi_host.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "isapi_request.h"

// What the server keeps of one request between the calls of its handler.
struct TIsapiHost::Upload {
    std::string rawUri;
    std::string body;
    bool started = false;
    bool tooLarge = false;
};

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ListenAddress {
    sockaddr_storage storage{};
    std::string host;
    bool ipv6 = false;
};

ListenAddress ParseListen(const std::string& listen) {
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("--listen wants ADDR:PORT, not " + listen);
    std::string host = listen.substr(0, colon);
    std::string portText = listen.substr(colon + 1);
    char* end = nullptr;
    long port = std::strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end || port < 0 || port > 65535) throw std::runtime_error("bad port in " + listen);
    ListenAddress result;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    result.host = host;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&result.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        result.ipv6 = true;
    } else {
        throw std::runtime_error("--listen wants a numeric address, not " + host);
    }
    return result;
}

MHD_Result SendPlain(MHD_Connection* connection, unsigned status, const std::string& text) {
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", "text/plain");
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result CollectHeader(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& variables = *static_cast<std::map<std::string, std::string>*>(target);
    std::string name = "HTTP_";
    for (const char* c = key; *c; ++c) name += *c == '-' ? '_' : static_cast<char>(std::toupper(*c));
    std::string& slot = variables[name];
    slot = slot.empty() ? std::string(value ? value : "") : slot + ", " + (value ? value : "");
    return MHD_YES;
}

std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

void ClientAddress(MHD_Connection* connection, std::string& address, std::string& port) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    socklen_t length = info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (getnameinfo(info->client_addr, length, host, sizeof(host), service, sizeof(service),
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        address = host;
        port = service;
    }
}

// The path below the prefix, or false when the URL lies outside it.
bool PathBelowPrefix(const std::string& url, const std::string& prefix, std::string& pathInfo) {
    if (prefix == "/") {
        pathInfo = url;
        return true;
    }
    if (url.size() < prefix.size() || strncasecmp(url.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
    pathInfo = url.substr(prefix.size());
    return pathInfo.empty() || pathInfo.front() == '/';
}

}  // namespace

struct TIsapiHost::Callbacks {
    static void* LogUri(void*, const char* uri, MHD_Connection*) {
        auto* upload = new Upload;
        upload->rawUri = uri ? uri : "";
        return upload;
    }

    static void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Upload*>(*state);
        *state = nullptr;
    }

    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* data, size_t* size, void** state) {
        auto* host = static_cast<TIsapiHost*>(self);
        auto* upload = static_cast<Upload*>(*state);
        if (!upload) return MHD_NO;
        if (!upload->started) {
            upload->started = true;
            std::string declared = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (!declared.empty() && std::strtoull(declared.c_str(), nullptr, 10) > kMaxBodyBytes)
                return SendPlain(connection, 413, "Request body larger than 1 MiB\n");
            return MHD_YES;
        }
        if (*size > 0) {
            if (upload->body.size() + *size > kMaxBodyBytes) upload->tooLarge = true;
            else upload->body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (upload->tooLarge) return SendPlain(connection, 413, "Request body larger than 1 MiB\n");
        return static_cast<MHD_Result>(host->Serve(connection, url, method, *upload));
    }
};

TIsapiHost::TIsapiHost(TIsapiHostOptions options) : options_(std::move(options)) {}

TIsapiHost::~TIsapiHost() { Stop(); }

void TIsapiHost::Start() {
    ListenAddress listen = ParseListen(options_.listen);
    module_ = std::make_unique<TIsapiModule>(options_.module);
    HSE_VERSION_INFO version{};
    if (!module_->GetExtensionVersion(&version))
        throw std::runtime_error("module " + options_.module + " refused to start (GetExtensionVersion)");

    std::string cert, key;
    tls_ = !options_.tlsCert.empty();
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
    if (listen.ipv6) flags |= MHD_USE_IPv6;
    if (tls_) {
        cert = ReadFile(options_.tlsCert);
        key = ReadFile(options_.tlsKey);
        flags |= MHD_USE_TLS;
    }
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::OnRequest, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&listen.storage),
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::LogUri, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
        MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
        // Without TLS the option list ends here.
        tls_ ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, key.c_str(),
        MHD_OPTION_HTTPS_MEM_CERT, cert.c_str(),
        MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("cannot listen on " + options_.listen);

    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_LISTEN_FD);
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    if (info && getsockname(info->listen_fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    address_ = listen.ipv6 ? "[" + listen.host + "]" : listen.host;
}

std::string TIsapiHost::BaseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://" + address_ + ":" + std::to_string(port_);
}

void TIsapiHost::Stop() {
    if (!daemon_ || stopCalled_) return;
    stopCalled_ = true;
    // Requests still pending finish while the module terminates its threads.
    module_->TerminateExtension(HSE_TERM_MUST_UNLOAD);
    terminated_ = true;
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

int TIsapiHost::Serve(MHD_Connection* connection, const char* url, const char* method, Upload& upload) {
    std::string pathInfo;
    if (!PathBelowPrefix(url ? url : "", options_.prefix, pathInfo)) return SendPlain(connection, 404, "Not Found\n");
    size_t mark = upload.rawUri.find('?');
    std::string query = mark == std::string::npos ? "" : upload.rawUri.substr(mark + 1);
    std::string contentType = Header(connection, MHD_HTTP_HEADER_CONTENT_TYPE);

    std::map<std::string, std::string> variables;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &variables);
    std::string remoteAddress, remotePort;
    ClientAddress(connection, remoteAddress, remotePort);
    std::string serverName = Header(connection, MHD_HTTP_HEADER_HOST);
    size_t portMark = serverName.rfind(':');
    if (portMark != std::string::npos && serverName.find(']', portMark) == std::string::npos)
        serverName.resize(portMark);
    if (serverName.empty()) serverName = address_;
    variables["REQUEST_METHOD"] = method;
    variables["PATH_INFO"] = pathInfo;
    variables["QUERY_STRING"] = query;
    variables["CONTENT_TYPE"] = contentType;
    variables["CONTENT_LENGTH"] = std::to_string(upload.body.size());
    variables["REMOTE_ADDR"] = variables["REMOTE_HOST"] = remoteAddress;
    variables["REMOTE_PORT"] = remotePort;
    variables["HTTPS"] = tls_ ? "on" : "off";
    variables["SERVER_PORT"] = std::to_string(port_);
    variables["SERVER_PORT_SECURE"] = tls_ ? "1" : "0";
    variables["SERVER_NAME"] = serverName;
    variables["SERVER_PROTOCOL"] = "HTTP/1.1";
    variables["SCRIPT_NAME"] = options_.prefix;
    variables["URL"] = url;

    auto request = std::make_unique<TIsapiRequest>(method, pathInfo, query, contentType, std::move(upload.body),
                                                   std::move(variables));
    DWORD status = module_->HttpExtensionProc(request->ControlBlock());
    if (status == HSE_STATUS_PENDING && !request->WaitDone([this] { return terminated_.load(); })) {
        // The module still holds the control block; it must outlive this answer.
        (void)request.release();
        return SendPlain(connection, 503, "Service Unavailable\n");
    }
    TIsapiRequest::Answer answer = request->TakeAnswer();
    if (!answer.headerSent && answer.body.empty() && status == HSE_STATUS_ERROR)
        return SendPlain(connection, 500, "Internal Server Error\n");
    MHD_Response* response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(),
                                                             MHD_RESPMEM_MUST_COPY);
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return result;
}
