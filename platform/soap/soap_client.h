// The client side of the SOAP layer: writes a request for one operation and reads its
// answer back into the result and the caller's in-out records.
#pragma once

#include "invokable_registry.h"
#include "soap_fault.h"
#include "soap_values.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::soap {

// The request envelope for `op` with `args` in parameter order; records are written
// once each after the operation element in the Body.
std::string WriteRequest(const InterfaceInfo& iface, const OperationInfo& op, const std::vector<SoapValue>& args);

// Reads the answer to `op`: returns the result (owning its record) and refills the
// records of `args` made with SoapValue::InOut from the elements of their names.
// Throws ERemotableException for a Fault and ESoapError for an answer it cannot read.
SoapValue ReadResponse(const OperationInfo& op, std::string_view body, const std::vector<SoapValue>& args);

// Calls operations of one interface over a transport that posts the request with the
// given SOAPAction and returns the answer's body (or throws).
class SoapClient {
public:
    using Transport = std::function<std::string(const std::string& soapAction, const std::string& request)>;

    SoapClient(const InterfaceInfo& iface, Transport transport) : iface_(iface), transport_(std::move(transport)) {}

    SoapValue Call(std::string_view operation, const std::vector<SoapValue>& args);
    const InterfaceInfo& Interface() const { return iface_; }

private:
    const InterfaceInfo& iface_;
    Transport transport_;
};

}  // namespace platform::soap
