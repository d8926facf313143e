/*
 * Runs a libmicrohttpd server on a loopback port the system picks, between the client under test
 * and the target service. microhttpd enters OnRequest several times for one request. The first
 * call stores the path and SOAPAction in a Pending object, later calls gather the body, and the
 * last call records the operation and then either answers 404 or forwards the request through
 * libcurl and passes the answer back. OnCompleted frees the Pending object, and mutex_ guards what
 * the daemon thread and the test thread share.
 */
#include "recording_relay.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <stdexcept>

namespace {

struct Pending {
    std::string path, soapAction, body;
};

// libcurl write callback: appends each chunk to the string passed as write data and reports every
// byte as taken, since a shorter count makes libcurl stop the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

struct RelayCallbacks {
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char*, const char*,
                                const char* upload, size_t* uploadSize, void** state) {
        auto* relay = static_cast<RecordingRelay*>(cls);
        // No state yet means this is the first call for the request, made before any body arrives;
        // returning MHD_YES without a response asks microhttpd for the next call.
        if (!*state) {
            const char* action = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPAction");
            *state = new Pending{url, action ? action : "", ""};
            return MHD_YES;
        }
        auto* pending = static_cast<Pending*>(*state);
        // A non-zero size carries a body chunk; setting it to zero tells microhttpd the chunk was
        // taken in.
        if (*uploadSize) {
            pending->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        // Reached once the body is complete: the answer stays 404 unless Record lets the operation
        // through, and Record runs first either way, so refused requests are still listed.
        RecordingRelay::Answer answer{404, "text/plain", "Not Found"};
        if (relay->Record(pending->soapAction, pending->body))
            answer = relay->Forward(pending->path, pending->soapAction, pending->body);
        // MUST_COPY, because answer is a local that is gone when this call returns.
        MHD_Response* response =
            MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
        if (!answer.contentType.empty()) MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
        MHD_Result result = MHD_queue_response(connection, unsigned(answer.status), response);
        MHD_destroy_response(response);
        return result;
    }

    // Also called when a request is cut short, so a Pending object never outlives its request.
    static void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Pending*>(*state);
        *state = nullptr;
    }
};

RecordingRelay::RecordingRelay(std::string target) : target_(std::move(target)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed sin_port leaves the port choice to the system; the daemon polls on its own
    // thread, so the callbacks run off the test thread.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, RelayCallbacks::OnRequest, this,
                               MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_NOTIFY_COMPLETED,
                               RelayCallbacks::OnCompleted, this, MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("recording relay did not start");
    // Reads back the port actually bound, which BaseUrl reports.
    port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
}

RecordingRelay::~RecordingRelay() { MHD_stop_daemon(daemon_); }

std::string RecordingRelay::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The operation is what follows "#" in the quoted SOAPAction.
bool RecordingRelay::Record(const std::string& soapAction, const std::string& body) {
    std::string action = soapAction;
    // A quoted "urn:Svc#PingService" loses its quotes, and then only what follows '#' is kept,
    // PingService; with no '#', npos + 1 wraps to 0 and the whole name is kept.
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
    std::lock_guard lock(mutex_);
    operations_.push_back(action.substr(action.find('#') + 1));
    bodies_.push_back(body);
    // False when the name equals the one last given to Refuse; the request is recorded either way.
    return operations_.back() != refused_;
}

void RecordingRelay::Refuse(const std::string& operation) {
    std::lock_guard lock(mutex_);
    refused_ = operation;
}

RecordingRelay::Answer RecordingRelay::Forward(const std::string& path, const std::string& soapAction,
                                               const std::string& body) {
    // The status stays 502 with an empty body when the transfer fails.
    Answer answer;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, ("SOAPAction: " + soapAction).c_str());
    headers = curl_slist_append(headers, "Content-Type: text/xml");
    // An empty "Expect:" removes the header libcurl would add for a POST body, so the body is sent
    // without waiting for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");
    std::string url = target_ + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        // The type string belongs to the handle, so it is copied before curl_easy_cleanup.
        if (type) answer.contentType = type;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

// Returns a copy taken under the lock, because the daemon thread may be appending.
std::vector<std::string> RecordingRelay::Operations() {
    std::lock_guard lock(mutex_);
    return operations_;
}

std::vector<std::string> RecordingRelay::Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
}

void RecordingRelay::Clear() {
    std::lock_guard lock(mutex_);
    operations_.clear();
    bodies_.clear();
}
