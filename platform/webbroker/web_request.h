// One HTTP request as a web module sees it, read from the extension control
// block the web server hands over.
#pragma once

#include <string>

#include "isapi.h"

namespace platform::webbroker {

class TWebRequest {
public:
    explicit TWebRequest(EXTENSION_CONTROL_BLOCK* ecb);

    const std::string& Method() const { return method_; }
    const std::string& PathInfo() const { return pathInfo_; }
    const std::string& Query() const { return query_; }
    const std::string& ContentType() const { return contentType_; }
    // The whole body; read from the server on first use.
    const std::string& Content();

    // A request header by name ("SOAPAction" reads HTTP_SOAPACTION); empty when absent.
    std::string GetFieldByName(const std::string& name) const;
    // A server variable by its own name; empty when the server has none.
    std::string ServerVariable(const std::string& name) const;
    std::string RemoteAddr() const { return ServerVariable("REMOTE_ADDR"); }
    bool IsHttps() const;

    EXTENSION_CONTROL_BLOCK* ControlBlock() const { return ecb_; }

private:
    EXTENSION_CONTROL_BLOCK* ecb_;
    std::string method_, pathInfo_, query_, contentType_, content_;
    bool contentRead_ = false;
};

}  // namespace platform::webbroker
