/*
 * Sends one blocking request with a fresh curl handle per call and collects the status, raw header
 * text and body into an HttpReply; on a transport failure status stays 0 and error holds curl's
 * message.
 */
#include "http_client.h"

#include <curl/curl.h>

namespace {

// Runs once during static initialization; Fetch refuses to send anything when it failed.
const bool curlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // Returning the full count tells curl to go on; the same callback fills both the body and the
    // header text.
    return size * count;
}

}  // namespace

HttpReply Fetch(const std::string& method, const std::string& url, const std::string& body,
                const std::vector<std::string>& headers, const std::string& caFile) {
    HttpReply reply;
    if (!curlReady) {
        reply.error = "libcurl did not start";
        return reply;
    }
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // An empty POST still gets a zero-length body set, rather than none.
    if (!body.empty() || method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    // Header lines, the status line included, are appended raw as curl passes them.
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 180L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    else reply.error = curl_easy_strerror(code);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}
