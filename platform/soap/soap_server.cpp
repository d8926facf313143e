/*
 * Dispatches one incoming SOAP request to a bound implementation and writes its answer. Bindings
 * holds, per interface name, the factory and per-operation handlers registered by BindServiceRaw
 * and BindOperationRaw. HandleSoapRequest chooses the interface from the SOAPAction or the path.
 * Invoke then parses the envelope, reads each parameter, makes a fresh service object and runs the
 * handler on a SoapCall. It writes the result and var parameters back. Once an interface is
 * chosen, any exception becomes a fault body with status 200.
 */
#include "soap_server.h"

#include "envelope_reader.h"
#include "envelope_writer.h"
#include "soap_fault.h"

#include <map>

using namespace platform::sysutils;

namespace platform::soap {

namespace {

// make can be empty while handlers exist, because BindOperationRaw creates the entry through
// operator[] before any BindServiceRaw.
struct ServiceBinding {
    ServiceFactory make;
    std::map<std::string, ServiceHandler> handlers;
};

std::map<std::string, ServiceBinding>& Bindings() {
    // A function-local static is constructed on first use, so registrations made during static
    // initialization still find the map.
    static std::map<std::string, ServiceBinding> bindings;
    return bindings;
}

const InterfaceInfo& RegisteredInterface(const std::string& name) {
    const InterfaceInfo* info = Interfaces().ByName(name);
    // The exact comparison refuses an interface that ByName returns under a differently written
    // name.
    if (!info || info->name != name) throw std::logic_error("interface " + name + " is not registered");
    return *info;
}

// The interface the request is meant for, or null with `why` saying why none is.
const InterfaceInfo* ChooseInterface(const SoapRequest& request, std::string& why) {
    std::string action = request.soapAction.value_or("");
    // An absent, empty or just-quotes SOAPAction falls back to the last path segment.
    // "/soap/ITollmereService" gives "ITollmereService", and a path without "/" is used whole,
    // since npos + 1 wraps to 0.
    if (action.empty() || action == "\"\"") {
        std::string name = request.path.substr(request.path.rfind('/') + 1);
        const InterfaceInfo* info = Interfaces().ByName(name);
        if (!info) why = "No SOAP interface named \"" + name + "\" is registered";
        return info;
    }
    std::string ns = action;
    // action is non-empty here. The surrounding quotes and everything from "#" on are removed, so
    // "\"urn:Svc#Ping\"" gives "urn:Svc".
    if (ns.front() == '"') ns.erase(0, 1);
    if (!ns.empty() && ns.back() == '"') ns.pop_back();
    ns = ns.substr(0, ns.find('#'));
    const InterfaceInfo* info = Interfaces().ByNamespace(ns);
    if (!info) why = "No SOAP interface is registered for the SOAPAction " + action;
    return info;
}

// Without an encodingStyle attribute the element passes; with one, it must name the SOAP encoding
// namespace.
void CheckEncodingStyle(pugi::xml_node element) {
    pugi::xml_attribute style = FindAttribute(element, kEnvelopeNs, "encodingStyle");
    if (style && std::string_view(style.value()) != kEncodingNs)
        throw ESoapError(std::string("Unsupported encodingStyle '") + style.value() + "' on element " +
                         element.name());
}

pugi::xml_node ParamElement(pugi::xml_node op, const std::string& name) {
    for (pugi::xml_node c : op.children())
        if (c.type() == pugi::node_element && SameText(LocalName(c.name()), name)) return c;
    return {};
}

const ServiceHandler& HandlerOf(const InterfaceInfo& iface, const OperationInfo& op) {
    auto binding = Bindings().find(iface.name);
    // Operations bound without a factory count as unbound, since no service object could be made.
    if (binding == Bindings().end() || !binding->second.make)
        throw ESoapError("No implementation is bound to the interface " + iface.name);
    auto handler = binding->second.handlers.find(op.name);
    if (handler == binding->second.handlers.end())
        throw ESoapError("The operation " + op.name + " of " + iface.name + " is not implemented");
    return handler->second;
}

// Decodes, runs and encodes one call; the call's service object and records live in
// `service` and `call` so the caller frees them only after the answer is made.
std::string Invoke(const InterfaceInfo& iface, const std::string& body, std::shared_ptr<void>& service,
                   std::unique_ptr<SoapCall>& call) {
    // The size is checked before parsing, so an oversized body is refused without building a
    // document.
    if (body.size() > kMaxSoapBodyBytes) throw ESoapError("The SOAP request is larger than 1 MiB");
    ParsedEnvelope env;
    ParseEnvelope(body, env);
    CheckEncodingStyle(env.envelope);
    std::string opName(LocalName(env.first.name()));
    const OperationInfo* op = iface.FindOperation(opName);
    if (!op) throw ESoapError("The interface " + iface.name + " has no operation " + opName);
    CheckEncodingStyle(env.first);

    ValueReader reader(env.first);
    std::vector<SoapValue> args;
    for (const ParamInfo& p : op->params) {
        pugi::xml_node e = ParamElement(env.first, p.name);
        // A missing parameter still goes to Read as a null node rather than being skipped, which
        // keeps args aligned by index with op->params, as SoapCall::Arg requires.
        if (e) CheckEncodingStyle(e);
        args.push_back(reader.Read(e, p.type));
    }
    // The handler is found before the service is made, so an unimplemented operation fails without
    // constructing an implementation.
    const ServiceHandler& handler = HandlerOf(iface, *op);
    call = std::make_unique<SoapCall>(*op, std::move(args));
    service = Bindings().at(iface.name).make();
    handler(service.get(), *call);

    EnvelopeWriter w;
    pugi::xml_node response = w.AddElement(w.Body(), iface.ns, op->name + "Response");
    // The result is written under the name "return", then each var parameter under its own name
    // from the call's current arguments.
    if (op->result.kind != SoapKind::None) w.WriteValue(response, "return", op->result, call->Result());
    for (const ParamInfo& p : op->params)
        if (p.isVar) w.WriteValue(response, p.name, p.type, call->Arg(p.name));
    // The records referenced by the response values are appended once the response element is
    // complete.
    w.WriteRecords(response);
    return w.Text();
}

}  // namespace

// result_ starts as the empty value of the declared result, so an operation whose handler sets
// nothing still has a value to write.
SoapCall::SoapCall(const OperationInfo& op, std::vector<SoapValue> args)
    : op_(op), args_(std::move(args)), result_(EmptyValue(op.result)) {}

SoapValue& SoapCall::Arg(std::string_view param) {
    int i = op_.ParamIndex(param);
    if (i < 0) throw std::logic_error(op_.name + " has no parameter " + std::string(param));
    return args_[i];
}

// Delegates to the mutable overload so both share one lookup and one error for unknown names.
const SoapValue& SoapCall::Arg(std::string_view param) const { return const_cast<SoapCall*>(this)->Arg(param); }

void SoapCall::SetRecord(std::string_view param, std::unique_ptr<TRemotable> record) {
    SoapValue& arg = Arg(param);
    // Only an argument that is already a record may be replaced; the new value owns the record.
    if (arg.Kind() != SoapKind::Record) throw std::logic_error(std::string(param) + " is not a record parameter");
    arg = SoapValue(std::move(record));
}

void SoapCall::SetResult(SoapValue value) {
    // The kind must match the declared result exactly, so an int cannot answer an operation
    // declared as a string.
    if (value.Kind() != op_.result.kind)
        throw std::logic_error(op_.name + " answers " + KindName(op_.result.kind) + ", not " +
                               KindName(value.Kind()));
    result_ = std::move(value);
}

void BindServiceRaw(const std::string& interfaceName, ServiceFactory factory) {
    // The name is checked first, so an unregistered interface throws before any map entry is
    // created.
    RegisteredInterface(interfaceName);
    Bindings()[interfaceName].make = std::move(factory);
}

void BindOperationRaw(const std::string& interfaceName, const std::string& operation, ServiceHandler handler) {
    // Operation throws for an unknown name, so no handler is stored for it.
    RegisteredInterface(interfaceName).Operation(operation);
    Bindings()[interfaceName].handlers[operation] = std::move(handler);
}

SoapResponse HandleSoapRequest(const SoapRequest& request) {
    SoapResponse response;
    std::string why;
    const InterfaceInfo* iface = ChooseInterface(request, why);
    // This is the only path that sets status 500; faults raised later keep the default 200.
    if (!iface) {
        response.status = 500;
        response.body = FaultEnvelope(why);
        return response;
    }
    std::shared_ptr<void> service;
    std::unique_ptr<SoapCall> call;
    try {
        response.body = Invoke(*iface, request.body, service, call);
    } catch (const std::exception& e) {
        response.body = FaultEnvelope(e.what());
    } catch (...) {
        response.body = FaultEnvelope("The operation failed with an unknown error");
    }
    return response;
}

}  // namespace platform::soap
