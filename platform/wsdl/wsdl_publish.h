// Publishes the registered SOAP interfaces of a web module: an HTML page about
// them, and their WSDL documents under "wsdl*".
#pragma once

#include <string>

#include "invokable_registry.h"
#include "web_request.h"
#include "web_response.h"

class TWSDLHTMLPublish {
public:
    // `targetNamespace` names the WSDL documents; `interfaces` is read at every request.
    explicit TWSDLHTMLPublish(std::string targetNamespace, const InterfaceRegistry& interfaces = Interfaces());

    std::string TargetNamespace;

    // The HTML page listing every interface, its operations and its WSDL link.
    void ServiceInfo(TWebRequest& request, TWebResponse& response, bool& handled);
    // "/wsdl": the list of interfaces; "/wsdl/<Interface>": its WSDL; else 404.
    void DispatchWsdl(TWebRequest& request, TWebResponse& response, bool& handled);

    // The service's own URL for calls to `iface`, as this request reached it.
    static std::string SoapAddress(const TWebRequest& request, const InterfaceInfo& iface);

private:
    const InterfaceRegistry& interfaces_;
};
