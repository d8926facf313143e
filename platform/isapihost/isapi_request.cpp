/*
 * Keeps one request as an ISAPI control block whose pointers refer to this object's own strings
 * and body, and whose ConnID is the object itself, so the static callbacks can find it again. The
 * module answers through those callbacks. Headers, body writes and the end of the session all go
 * under one mutex into a single Answer, which the host collects with TakeAnswer. BeginSession
 * makes the request own itself until EndSession, which acts once, whoever calls it first. After
 * that, writes and headers are refused.
 */
#include "isapi_request.h"

#include "ascii_case.h"
#include "blanks.h"

#include <cstdlib>
#include <cstring>

using namespace platform::sysutils;

namespace platform::isapihost {

namespace {

// A text given with its length, which a caller may leave 0 for "up to the zero".
std::string Counted(const char* text, DWORD length) {
    // A null text reads as empty. With length 5 and the text "OK", strnlen stops at the zero and
    // the copy is "OK".
    if (!text) return {};
    return length ? std::string(text, strnlen(text, length)) : std::string(text);
}

}  // namespace

TIsapiRequest::TIsapiRequest(std::string method, std::string pathInfo, std::string query, std::string contentType,
                             TBodyBuffer body, TServerVariables variables)
    : method_(std::move(method)),
      pathInfo_(std::move(pathInfo)),
      query_(std::move(query)),
      contentType_(std::move(contentType)),
      body_(std::move(body)),
      variables_(std::move(variables)) {
    // The pointers set below point into the member strings and the body, so these must stay
    // unchanged while the module holds the block.
    ecb_.cbSize = sizeof(ecb_);
    ecb_.dwVersion = HSE_VERSION;
    ecb_.ConnID = this;
    // Starting at 200 means a module that never sends a header still answers 200, which TakeAnswer
    // reads back.
    ecb_.dwHttpStatusCode = 200;
    ecb_.lpszMethod = method_.data();
    ecb_.lpszQueryString = query_.data();
    ecb_.lpszPathInfo = pathInfo_.data();
    ecb_.lpszPathTranslated = pathTranslated_.data();
    ecb_.cbTotalBytes = ecb_.cbAvailable = static_cast<DWORD>(body_.Size());
    ecb_.lpbData = reinterpret_cast<LPBYTE>(body_.Data());
    ecb_.lpszContentType = contentType_.data();
    ecb_.GetServerVariable = GetServerVariable;
    ecb_.WriteClient = WriteClient;
    ecb_.ReadClient = ReadClient;
    ecb_.ServerSupportFunction = ServerSupportFunction;
}

void TIsapiRequest::BeginSession(std::function<void()> ended) {
    std::lock_guard guard(lock_);
    ended_ = std::move(ended);
    // This makes a cycle with itself: the request outlives every outside owner until EndSession
    // moves self_ out.
    self_ = shared_from_this();
}

void TIsapiRequest::EndSession() {
    std::function<void()> ended;
    std::shared_ptr<TIsapiRequest> self;  // released last, when nothing here is touched any more
    {
        std::lock_guard guard(lock_);
        // A second call, from the module or from the host, finds done_ set and returns without
        // running `ended` again.
        if (done_) return;
        done_ = true;
        ended = std::move(ended_);
        self = std::move(self_);
    }
    // The callback runs outside the lock, so it may call back into this request, for example
    // TakeAnswer, without blocking on the mutex.
    if (ended) ended();
}

TIsapiRequest::Answer TIsapiRequest::TakeAnswer() {
    std::lock_guard guard(lock_);
    // If no header was sent, the status the module left in dwHttpStatusCode wins. Once a header
    // has been sent, its parsed status stands.
    if (!answer_.headerSent) answer_.status = static_cast<int>(ecb_.dwHttpStatusCode);
    return std::move(answer_);
}

BOOL TIsapiRequest::GetServerVariable(HCONN conn, LPSTR name, LPVOID buffer, LPDWORD size) {
    auto* self = static_cast<TIsapiRequest*>(conn);
    if (!name || !size) return FALSE;
    std::string_view value;
    if (!self->variables_.Find(name, value)) {
        *size = 0;
        return FALSE;
    }
    // The size includes room for the terminating zero: a value "GET" needs 4 bytes. A null or
    // smaller buffer gets FALSE with *size set to 4, so the module can ask again.
    DWORD needed = static_cast<DWORD>(value.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, value.data(), value.size());
    static_cast<char*>(buffer)[value.size()] = '\0';
    *size = needed;
    return TRUE;
}

BOOL TIsapiRequest::WriteClient(HCONN conn, LPVOID buffer, LPDWORD bytes, DWORD) {
    auto* self = static_cast<TIsapiRequest*>(conn);
    if (!bytes || (!buffer && *bytes)) return FALSE;
    std::lock_guard guard(self->lock_);
    // Once the session has ended, writes are refused and the answer stays as it was.
    if (self->done_) return FALSE;
    self->answer_.body.append(static_cast<const char*>(buffer), *bytes);
    return TRUE;
}

// The whole body is in the control block already.
BOOL TIsapiRequest::ReadClient(HCONN, LPVOID, LPDWORD size) {
    if (size) *size = 0;
    return TRUE;
}

BOOL TIsapiRequest::ServerSupportFunction(HCONN conn, DWORD request, LPVOID buffer, LPDWORD, LPDWORD dataType) {
    auto* self = static_cast<TIsapiRequest*>(conn);
    switch (request) {
    case HSE_REQ_SEND_RESPONSE_HEADER: {
        const char* status = static_cast<const char*>(buffer);
        // For this request the header text arrives in the dataType argument, cast from its
        // pointer.
        const char* header = reinterpret_cast<const char*>(dataType);
        self->SetHeader(status ? status : "200 OK", header ? header : "");
        return TRUE;
    }
    case HSE_REQ_SEND_RESPONSE_HEADER_EX: {
        auto* info = static_cast<HSE_SEND_HEADER_EX_INFO*>(buffer);
        if (!info) return FALSE;
        std::string status = Counted(info->pszStatus, info->cchStatus);
        self->SetHeader(status.empty() ? "200 OK" : status, Counted(info->pszHeader, info->cchHeader));
        return TRUE;
    }
    case HSE_REQ_DONE_WITH_SESSION:
        self->EndSession();
        return TRUE;
    default:
        // Every other support request is reported as not handled.
        return FALSE;
    }
}

// Headers the server itself sets from the finished answer are not taken over.
void TIsapiRequest::SetHeader(const std::string& status, const std::string& header) {
    std::lock_guard guard(lock_);
    if (answer_.headerSent || done_) return;  // the first header stands
    answer_.headerSent = true;
    // atoi reads the leading number: "404 Not Found" gives 404, while "OK" or "" gives 0 and so
    // 500.
    int code = std::atoi(status.c_str());
    answer_.status = code >= 100 && code <= 999 ? code : 500;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find("\r\n", start);
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(start, end - start);
        start = end + 2;
        // An empty line ends the header block, and any text after it is ignored.
        if (line.empty()) break;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Only leading blanks are dropped: "X-A:  b " gives the value "b ".
        std::string value(TrimLeft(std::string_view(line).substr(colon + 1), kLineBlanks));
        if (SameText(name, "Content-Length") || SameText(name, "Connection") || SameText(name, "Transfer-Encoding"))
            continue;
        answer_.headers.emplace_back(name, value);
    }
}

}  // namespace platform::isapihost
