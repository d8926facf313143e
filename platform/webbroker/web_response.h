// The answer a web module builds for one request; SendResponse writes status,
// headers and content to the web server once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "isapi.h"

namespace platform::webbroker {

class TWebResponse {
public:
    explicit TWebResponse(EXTENSION_CONTROL_BLOCK* ecb) : ecb_(ecb) {}

    int StatusCode = 200;
    std::string ReasonString;  // empty: the usual phrase for StatusCode
    std::string ContentType = "text/html";
    std::string Content;

    void SetCustomHeader(const std::string& name, const std::string& value);

    // Writes the answer; later calls do nothing.
    void SendResponse();
    bool Sent() const { return sent_; }

private:
    EXTENSION_CONTROL_BLOCK* ecb_;
    std::vector<std::pair<std::string, std::string>> headers_;
    bool sent_ = false;
};

// "OK", "Not Found", ... for a status code; "Unknown" when not listed.
const char* StatusReason(int code);

}  // namespace platform::webbroker
