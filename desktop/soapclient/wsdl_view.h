// TWSDLView: reads a WSDL 1.1 document and tells the SOAP address of a
// service's port and the soapAction of each operation of its binding.
#pragma once

#include <memory>
#include <string>

namespace pugi {
class xml_document;
}

namespace varnholt::admin {

class TWSDLView {
public:
    TWSDLView();
    ~TWSDLView();

    std::string WSDL;     // http or https address, else a file name
    std::string Service;  // empty: the document's first service
    std::string Port;     // empty: the service's first port
    // Used when the document is fetched over HTTP.
    std::string UserName, Password, Proxy;

    // Loads the document named by WSDL unless it is already loaded. Raises
    // Exception when it cannot be read, is not XML or carries a DOCTYPE.
    void Activate();

    bool HasBinding() const;  // the port names a binding the document holds
    std::string SoapAction(const std::string& operation) const;  // empty: none
    std::string SoapAddress() const;                            // empty: none

private:
    std::string Fetch() const;

    std::unique_ptr<pugi::xml_document> doc_;
    std::string loaded_;  // the WSDL value doc_ was read from
};

}  // namespace varnholt::admin
