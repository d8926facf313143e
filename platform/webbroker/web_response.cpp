/*
 * Builds an HTTP answer and writes it through the control block. SendResponse formats the status
 * line and the Content-Type, Content-Length and custom headers, passes them to the server with
 * HSE_REQ_SEND_RESPONSE_HEADER_EX and then writes Content in WriteClient calls until all of it is
 * out. The sent flag makes the send one-shot.
 */
#include "web_response.h"

#include "path_pattern.h"

using namespace platform::sysutils;

namespace platform::webbroker {

const char* StatusReason(int code) {
    switch (code) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

void TWebResponse::SetCustomHeader(const std::string& name, const std::string& value) {
    // Names are compared ignoring case, so "x-id" then "X-Id" leaves one entry under the first
    // spelling, holding the later value.
    for (auto& header : headers_) {
        if (SameText(header.first, name)) {
            header.second = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

void TWebResponse::SendResponse() {
    if (sent_) return;
    // Set before anything is written, so a failed or partial send is never repeated.
    sent_ = true;
    std::string status = std::to_string(StatusCode) + " " +
                         (ReasonString.empty() ? std::string(StatusReason(StatusCode)) : ReasonString);
    std::string head;
    if (!ContentType.empty()) head += "Content-Type: " + ContentType + "\r\n";
    // Content-Length always comes from Content's size and precedes the custom headers.
    head += "Content-Length: " + std::to_string(Content.size()) + "\r\n";
    for (const auto& [name, value] : headers_) head += name + ": " + value + "\r\n";
    head += "\r\n";

    ecb_->dwHttpStatusCode = static_cast<DWORD>(StatusCode);
    // Status and header lengths exclude the NUL; the final TRUE asks the server to keep the
    // connection open.
    HSE_SEND_HEADER_EX_INFO info{status.c_str(), head.c_str(), static_cast<DWORD>(status.size()),
                                 static_cast<DWORD>(head.size()), TRUE};
    ecb_->ServerSupportFunction(ecb_->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr, nullptr);
    size_t offset = 0;
    while (offset < Content.size()) {
        DWORD size = static_cast<DWORD>(Content.size() - offset);
        // WriteClient returns the count written in size, so a partial write advances the offset
        // and loops; a failure or zero count stops.
        if (!ecb_->WriteClient(ecb_->ConnID, Content.data() + offset, &size, 0) || size == 0) break;
        offset += size;
    }
}

}  // namespace platform::webbroker
