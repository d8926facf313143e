/*
 * Performs each GET on a fresh libcurl easy handle. Get builds the header list and applies every
 * option through SetCurlOption, so a refusal stops the request before anything is sent. It then
 * performs the transfer, records the status, and turns a transport failure or a status outside 200
 * to 299 into EHttpGetError. The handle, header list, error buffer and body all live in Get and
 * outlast curl_easy_perform, which writes into them; the deleters free the handle and list on
 * every exit, thrown or not.
 */
#include "http_get.h"

#include "base64.h"
#include "curl_option.h"

#include <curl/curl.h>

#include <memory>

using namespace platform::base64;

namespace platform::httpget {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// libcurl's write callback appends each chunk to the string given as WRITEDATA. Returning
// size*count tells libcurl the whole chunk was taken; any other value would abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// On failure curl_slist_append returns null and leaves the old list whole, so the list stays owned
// and freed. On success the returned head can be the old one, so release comes first to keep reset
// from freeing nodes that are still in use.
void Append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw EHttpGetError("Out of memory building the request headers", 0);
    list.release();
    list.reset(grown);
}

std::string BasicCredentials(const std::string& user, const std::string& password) {
    std::string pair = user + ":" + password;
    return Base64Encode({reinterpret_cast<const uint8_t*>(pair.data()), pair.size()});
}

// libcurl puts its own headers ("Host" only, with the ones below removed)
// before the list, so the list fixes the order of the rest.
HeaderList RequestHeaders(const HttpGetRequest& request) {
    HeaderList list;
    Append(list, "Accept: " + request.Accept);
    Append(list, "User-Agent: " + request.UserAgent);
    // Sent only when both a proxy and a user name are set; an empty password is still sent.
    if (!request.ProxyServer.empty() && !request.ProxyUsername.empty())
        Append(list, "Proxy-Authorization: Basic " +
                         BasicCredentials(request.ProxyUsername, request.ProxyPassword));
    // A header name with nothing after the colon makes libcurl drop its own header of that name.
    Append(list, "Proxy-Connection:");  // a header of libcurl's own, not ours to send
    return list;
}

// libcurl takes port 0 as "its default" (1080): the request would go where
// the operator never said, with the proxy's credentials.
void CheckProxyPort(int port) {
    // Thrown as ECurlOptionError, so Get reports it like a refused setting, before anything is
    // sent.
    if (port < 1 || port > 65535)
        throw ECurlOptionError("The proxy port " + std::to_string(port) +
                               " is not a port number (1 to 65535)");
}

void SetProxy(CURL* curl, const HttpGetRequest& request) {
    // An empty proxy also keeps libcurl from taking one from the environment.
    SetCurlOption(curl, CURLOPT_PROXY, request.ProxyServer.c_str(), "proxy server");
    SetCurlOption(curl, CURLOPT_NOPROXY, "", "proxy by-pass list");
    // Going direct skips the port check, so ProxyPort is then ignored.
    if (request.ProxyServer.empty()) return;
    CheckProxyPort(request.ProxyPort);
    SetCurlOption(curl, CURLOPT_PROXYTYPE, (long)CURLPROXY_HTTP, "proxy type");
    SetCurlOption(curl, CURLOPT_PROXYPORT, (long)request.ProxyPort, "proxy port");
}

void SetOptions(CURL* curl, const std::string& url, const HttpGetRequest& request) {
    SetCurlOption(curl, CURLOPT_URL, url.c_str(), "address");
    // Only plain http is allowed, so a URL with any other scheme fails at perform.
    SetCurlOption(curl, CURLOPT_PROTOCOLS_STR, "http", "protocol list");
    SetCurlOption(curl, CURLOPT_HTTPGET, 1L, "request method");
    SetCurlOption(curl, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1, "HTTP version");
    // A redirect comes back as its 3xx status, which Get then throws.
    SetCurlOption(curl, CURLOPT_FOLLOWLOCATION, 0L, "redirect setting");
    // Keeps libcurl from using signals for its time-outs, which matters when more than one thread
    // is running.
    SetCurlOption(curl, CURLOPT_NOSIGNAL, 1L, "signal setting");
    SetCurlOption(curl, CURLOPT_CONNECTTIMEOUT, request.ConnectTimeoutSeconds, "connect time-out");
    SetCurlOption(curl, CURLOPT_LOW_SPEED_LIMIT, request.LowSpeedBytes, "low-speed limit");
    SetCurlOption(curl, CURLOPT_LOW_SPEED_TIME, request.LowSpeedSeconds, "low-speed time");
    SetCurlOption(curl, CURLOPT_TIMEOUT, request.TimeoutSeconds, "time limit of the request");
    SetProxy(curl, request);
}

// libcurl keeps these pointers until the transfer, so the list, the buffer and the body must
// outlive curl_easy_perform in Get.
void SetReading(CURL* curl, curl_slist* headers, char* error, std::string& body) {
    SetCurlOption(curl, CURLOPT_HTTPHEADER, headers, "request headers");
    SetCurlOption(curl, CURLOPT_ERRORBUFFER, error, "error buffer");
    SetCurlOption(curl, CURLOPT_WRITEFUNCTION, AppendBody, "body reader");
    SetCurlOption(curl, CURLOPT_WRITEDATA, &body, "body buffer");
}

}  // namespace

std::string THttpGet::Get(const std::string& url) {
    // Reset first, so a throw before any answer leaves ResponseCode at 0.
    responseCode_ = 0;
    CurlHandle curl(curl_easy_init());
    if (!curl) throw EHttpGetError("Cannot start an HTTP request for " + url, 0);
    // Built outside the try: running out of memory here throws EHttpGetError directly, without the
    // "was not sent" wrapper.
    HeaderList headers = RequestHeaders(Request);
    std::string body;
    // Starts empty, so an empty buffer after a failure means libcurl left no detail and
    // curl_easy_strerror is used instead.
    char error[CURL_ERROR_SIZE] = "";
    try {
        SetOptions(curl.get(), url, Request);
        SetReading(curl.get(), headers.get(), error, body);
    } catch (const ECurlOptionError& refused) {
        throw EHttpGetError("GET " + url + " was not sent. " + refused.what(), 0);
    }
    CURLcode result = curl_easy_perform(curl.get());
    long status = 0;
    // Read even after a failed perform, so ResponseCode keeps any status that arrived; the thrown
    // transport error still carries 0.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = static_cast<int>(status);
    if (result != CURLE_OK)
        throw EHttpGetError("GET " + url + " failed: " +
                                (*error ? std::string(error) : curl_easy_strerror(result)),
                            0);
    // For example, a 302 or 404 throws with that status attached.
    if (status < 200 || status > 299)
        throw EHttpGetError("GET " + url + " was answered with status " + std::to_string(status),
                            responseCode_);
    return body;
}

}  // namespace platform::httpget
