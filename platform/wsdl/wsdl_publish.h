// Publishes the registered SOAP interfaces of a web module: an HTML page about
// them, and their WSDL documents under "wsdl*".
#pragma once

#include <string>

#include "invokable_registry.h"
#include "web_request.h"
#include "web_response.h"

namespace platform::wsdl {

class TWSDLHTMLPublish {
public:
    // `targetNamespace` names the WSDL documents; `interfaces` is read at every request.
    explicit TWSDLHTMLPublish(std::string targetNamespace, const soap::InterfaceRegistry& interfaces = soap::Interfaces());

    std::string TargetNamespace;

    // The HTML page listing every interface, its operations and its WSDL link.
    void ServiceInfo(webbroker::TWebRequest& request, webbroker::TWebResponse& response, bool& handled);
    // "/wsdl": the list of interfaces; "/wsdl/<Interface>": its WSDL; else 404.
    void DispatchWsdl(webbroker::TWebRequest& request, webbroker::TWebResponse& response, bool& handled);

    // The service's own URL for calls to `iface`, as this request reached it.
    static std::string SoapAddress(const webbroker::TWebRequest& request, const soap::InterfaceInfo& iface);

private:
    const soap::InterfaceRegistry& interfaces_;
};

}  // namespace platform::wsdl
