/*
 * Looks up interfaces, operations and parameters in the registry and expands SOAPAction patterns.
 * Matching differs by lookup: ParamIndex, Operation and ByNamespace compare exactly, while
 * FindOperation and ByName use SameText.
 */
#include "invokable_registry.h"

#include "soap_xml.h"

using namespace platform::sysutils;

namespace platform::soap {

int OperationInfo::ParamIndex(std::string_view wanted) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == wanted) return static_cast<int>(i);
    return -1;
}

const OperationInfo* InterfaceInfo::FindOperation(std::string_view wanted) const {
    for (const OperationInfo& op : operations)
        if (SameText(op.name, wanted)) return &op;
    return nullptr;
}

const OperationInfo& InterfaceInfo::Operation(std::string_view wanted) const {
    for (const OperationInfo& op : operations)
        if (op.name == wanted) return op;
    // Operation is for names the program itself supplies, so a missing one is a logic_error.
    throw std::logic_error(name + " has no operation " + std::string(wanted));
}

// Only the first marker is replaced, and a pattern without one is returned as is. Example:
// "urn:X#%operationName%" with "LogIn" gives "urn:X#LogIn".
std::string InterfaceInfo::SoapAction(std::string_view operation) const {
    static const std::string marker = "%operationName%";
    std::string action = soapActionPattern;
    size_t at = action.find(marker);
    if (at != std::string::npos) action.replace(at, marker.size(), operation);
    return action;
}

// Refuses a name that matches an existing one in any case, or an identical namespace. The deque
// keeps the returned builder's reference and earlier lookup pointers valid as more interfaces are
// added.
InterfaceBuilder InterfaceRegistry::Register(std::string name, std::string ns, std::string soapActionPattern) {
    if (ByName(name) || ByNamespace(ns))
        throw std::logic_error("interface " + name + " is registered twice");
    interfaces_.push_back({std::move(name), std::move(ns), std::move(soapActionPattern), {}});
    return InterfaceBuilder(interfaces_.back());
}

const InterfaceInfo* InterfaceRegistry::ByNamespace(std::string_view ns) const {
    for (const InterfaceInfo& i : interfaces_)
        if (i.ns == ns) return &i;
    return nullptr;
}

const InterfaceInfo* InterfaceRegistry::ByName(std::string_view name) const {
    for (const InterfaceInfo& i : interfaces_)
        if (SameText(i.name, name)) return &i;
    return nullptr;
}

InterfaceRegistry& Interfaces() {
    static InterfaceRegistry registry;
    return registry;
}

}  // namespace platform::soap
