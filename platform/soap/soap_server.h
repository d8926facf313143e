// The server side of the SOAP layer: binds an implementation to a registered interface
// and answers one HTTP request with the operation's response or a fault.
#pragma once

#include "invokable_registry.h"
#include "soap_values.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::soap {

// Request bodies larger than this are refused.
inline constexpr size_t kMaxSoapBodyBytes = 1024 * 1024;

struct SoapRequest {
    std::optional<std::string> soapAction;  // the SOAPAction header, absent when not sent
    std::string path;                       // e.g. "/soap/ITollmereService"
    std::string body;
};

struct SoapResponse {
    int status = 200;
    std::string contentType = "text/xml";
    std::string body;
};

// One decoded call: typed access to the arguments by parameter name, and the result
// and in-and-out values the handler sets. Owns every record of the call.
class SoapCall {
public:
    SoapCall(const OperationInfo& op, std::vector<SoapValue> args);

    const OperationInfo& Operation() const { return op_; }
    const std::string& String(std::string_view param) const { return Arg(param).String(); }
    int32_t Int(std::string_view param) const { return Arg(param).Int(); }
    bool Bool(std::string_view param) const { return Arg(param).Bool(); }
    template <class E> E Enum(std::string_view param) const { return Arg(param).Enum<E>(); }
    // The record argument as class T, changeable in place; null when the request had none.
    template <class T> T* Record(std::string_view param) {
        TRemotable* r = Arg(param).MutableRecord();
        T* typed = dynamic_cast<T*>(r);
        if (r && !typed) throw std::logic_error("parameter " + std::string(param) + " is of another class");
        return typed;
    }
    // Replaces a record argument, e.g. an in-and-out record the request did not carry.
    void SetRecord(std::string_view param, std::unique_ptr<TRemotable> record);

    void SetResult(SoapValue value);
    void SetResult(const char* text) { SetResult(SoapValue(text)); }
    const SoapValue& Result() const { return result_; }
    const SoapValue& Arg(std::string_view param) const;
    SoapValue& Arg(std::string_view param);

private:
    const OperationInfo& op_;
    std::vector<SoapValue> args_;
    SoapValue result_;
};

// Makes a fresh implementation object for each call; it is freed after the answer.
using ServiceFactory = std::function<std::shared_ptr<void>()>;
using ServiceHandler = std::function<void(void* service, SoapCall& call)>;

// Binds the implementation of one registered interface, once at start-up.
void BindServiceRaw(const std::string& interfaceName, ServiceFactory factory);
void BindOperationRaw(const std::string& interfaceName, const std::string& operation, ServiceHandler handler);

template <class Impl> class ServiceBinder {
public:
    explicit ServiceBinder(std::string interfaceName) : name_(std::move(interfaceName)) {}
    // Runs `fn` on the call's own Impl when operation `op` is called.
    ServiceBinder& On(const std::string& op, std::function<void(Impl&, SoapCall&)> fn) {
        BindOperationRaw(name_, op, [fn](void* s, SoapCall& c) { fn(*static_cast<Impl*>(s), c); });
        return *this;
    }

private:
    std::string name_;
};

// Binds Impl, made by `factory` (default: new Impl()) for every call, to an interface:
//   BindService<TTollmereServiceImpl>("ITollmereService")
//       .On("PingService", [](auto& s, SoapCall& c) { c.SetResult(s.PingService()); });
template <class Impl>
ServiceBinder<Impl> BindService(const std::string& interfaceName,
                                std::function<std::unique_ptr<Impl>()> factory = nullptr) {
    if (!factory) factory = [] { return std::make_unique<Impl>(); };
    BindServiceRaw(interfaceName, [factory]() -> std::shared_ptr<void> { return std::shared_ptr<Impl>(factory()); });
    return ServiceBinder<Impl>(interfaceName);
}

// Answers one request: the operation's response (200), a fault (200) once an interface
// is chosen, or a fault with status 500 when none can be. Never throws.
SoapResponse HandleSoapRequest(const SoapRequest& request);

}  // namespace platform::soap
