// The WSDL 1.1 document of one registered SOAP interface: rpc style, SOAP
// encoding, and a schema of every type its operations reach.
#pragma once

#include <string>

#include "invokable_registry.h"

namespace platform::wsdl {

// `soapAddress` is the URL a client posts its calls to; `targetNamespace` names
// the document itself (the interface and its types keep their own namespaces).
std::string WriteWsdl(const soap::InterfaceInfo& iface, const std::string& soapAddress, const std::string& targetNamespace);

// Element names derived from the interface name.
std::string WsdlServiceName(const soap::InterfaceInfo& iface);   // "<I>service"
std::string WsdlPortName(const soap::InterfaceInfo& iface);      // "<I>Port"
std::string WsdlBindingName(const soap::InterfaceInfo& iface);   // "<I>binding"

}  // namespace platform::wsdl
