// SOAP faults: the envelope the server answers with, and the exception a client
// raises when it reads one.
#pragma once

#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace platform::soap {

// A message that cannot be read or written; what() says why.
class ESoapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault answered by the server; what() is its faultstring exactly.
class ERemotableException : public std::runtime_error {
public:
    ERemotableException(const std::string& faultstring, std::string faultcode, std::string faultactor,
                        std::string detail)
        : std::runtime_error(faultstring), faultCode_(std::move(faultcode)),
          faultActor_(std::move(faultactor)), detail_(std::move(detail)) {}

    const std::string& FaultCode() const { return faultCode_; }
    const std::string& FaultActor() const { return faultActor_; }
    const std::string& Detail() const { return detail_; }  // the detail element's content as XML

private:
    std::string faultCode_;
    std::string faultActor_;
    std::string detail_;
};

// A whole UTF-8 envelope whose Body holds a Fault with faultcode "SOAP-ENV:Server",
// the message as faultstring, and no faultactor or detail.
std::string FaultEnvelope(const std::string& faultstring);

// Throws the ERemotableException that the Fault element `fault` describes.
[[noreturn]] void RaiseFault(pugi::xml_node fault);

}  // namespace platform::soap
