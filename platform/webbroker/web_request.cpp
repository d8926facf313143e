/*
 * Wraps an EXTENSION_CONTROL_BLOCK for a web module. The constructor copies the method, path,
 * query and content type once, with null fields read as empty. The body is read lazily and cached.
 * Headers and server variables are fetched again through the GetServerVariable callback on each
 * call.
 */
#include "web_request.h"

#include <vector>

#include "path_pattern.h"

using namespace platform::sysutils;

namespace platform::webbroker {

namespace {

// Null pointers become empty strings, so the accessors never return null text.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

TWebRequest::TWebRequest(EXTENSION_CONTROL_BLOCK* ecb)
    : ecb_(ecb),
      method_(Text(ecb->lpszMethod)),
      pathInfo_(Text(ecb->lpszPathInfo)),
      query_(Text(ecb->lpszQueryString)),
      contentType_(Text(ecb->lpszContentType)) {}

const std::string& TWebRequest::Content() {
    if (contentRead_) return content_;
    // Marked before reading, so a short or failed read is not retried; later calls return what was
    // read.
    contentRead_ = true;
    if (ecb_->lpbData && ecb_->cbAvailable > 0)
        content_.assign(reinterpret_cast<const char*>(ecb_->lpbData), ecb_->cbAvailable);
    // The server may hand over only the first part; the rest is read on demand.
    while (content_.size() < ecb_->cbTotalBytes && ecb_->ReadClient) {
        char chunk[16384];
        DWORD size = sizeof(chunk);
        if (!ecb_->ReadClient(ecb_->ConnID, chunk, &size) || size == 0) break;
        content_.append(chunk, size);
    }
    return content_;
}

std::string TWebRequest::GetFieldByName(const std::string& name) const {
    // "Content-Type" becomes "HTTP_CONTENT_TYPE".
    std::string variable = "HTTP_" + UpperCase(name);
    for (char& c : variable)
        if (c == '-') c = '_';
    return ServerVariable(variable);
}

std::string TWebRequest::ServerVariable(const std::string& name) const {
    if (!ecb_->GetServerVariable) return {};
    std::string variable = name;  // the call takes a writable name
    char small[256];
    std::vector<char> large;
    char* buffer = small;
    DWORD capacity = sizeof(small);
    // First a 256-byte buffer; if that is too small, the server reports the size it needs and one
    // retry uses a buffer of that size.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = capacity;
        if (ecb_->GetServerVariable(ecb_->ConnID, variable.data(), buffer, &size)) {
            size_t length = 0;
            while (length < size && buffer[length] != '\0') ++length;
            return std::string(buffer, length);
        }
        // A failure that asks for no larger buffer means the variable is not there.
        if (size <= capacity) return {};
        large.resize(size);
        buffer = large.data();
        capacity = size;
    }
    return {};
}

bool TWebRequest::IsHttps() const { return SameText(ServerVariable("HTTPS"), "on"); }

}  // namespace platform::webbroker
