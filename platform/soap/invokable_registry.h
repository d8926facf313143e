// The registry of invokable interfaces: names, namespaces, SOAPAction patterns and
// operations with their parameters and results, filled once at start-up.
#pragma once

#include "remotable.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform::soap {

// The declared type of a parameter or result.
struct SoapType {
    SoapKind kind = SoapKind::None;
    const EnumInfo* enumType = nullptr;
    const RecordInfo* recordType = nullptr;
};

// SoapType of std::string, int32_t, bool, a registered enumeration or record, or void.
template <class T> SoapType TypeOf() {
    if constexpr (std::is_void_v<T>) return {};
    else if constexpr (std::is_same_v<T, std::string>) return {SoapKind::String};
    else if constexpr (std::is_same_v<T, bool>) return {SoapKind::Bool};
    else if constexpr (std::is_same_v<T, int32_t>) return {SoapKind::Int};
    else if constexpr (std::is_enum_v<T>) return {SoapKind::Enum, &Types().EnumOf<T>()};
    else {
        static_assert(std::is_base_of_v<TRemotable, T>, "not a SOAP value type");
        return {SoapKind::Record, nullptr, &Types().RecordOf<T>()};
    }
}

struct ParamInfo {
    std::string name;
    SoapType type;
    bool isVar = false;  // in-and-out: the server sends its value back after the result
};

template <class T> ParamInfo Param(std::string name) { return {std::move(name), TypeOf<T>(), false}; }

struct OperationInfo {
    std::string name;
    std::vector<ParamInfo> params;
    SoapType result;  // kind None: the operation answers nothing

    // Index of the parameter named exactly `name`, or -1.
    int ParamIndex(std::string_view name) const;
};

struct InterfaceInfo {
    std::string name;
    std::string ns;
    std::string soapActionPattern;  // "%operationName%" stands for the operation
    std::vector<OperationInfo> operations;

    // The operation whose name equals `name` without regard to case, or null.
    const OperationInfo* FindOperation(std::string_view name) const;
    // The operation named exactly `name`; throws std::logic_error when there is none.
    const OperationInfo& Operation(std::string_view name) const;
    std::string SoapAction(std::string_view operation) const;
};

class InterfaceBuilder {
public:
    explicit InterfaceBuilder(InterfaceInfo& info) : info_(info) {}
    // Appends an operation answering R (void for none).
    template <class R> InterfaceBuilder& Op(std::string name, std::vector<ParamInfo> params = {}) {
        info_.operations.push_back({std::move(name), std::move(params), TypeOf<R>()});
        return *this;
    }
    // Appends an operation whose types were looked up already.
    InterfaceBuilder& Add(OperationInfo op) {
        info_.operations.push_back(std::move(op));
        return *this;
    }
    const InterfaceInfo& Info() const { return info_; }

private:
    InterfaceInfo& info_;
};

class InterfaceRegistry {
public:
    InterfaceBuilder Register(std::string name, std::string ns, std::string soapActionPattern);
    // The interface whose namespace equals `ns` with regard to case, or null.
    const InterfaceInfo* ByNamespace(std::string_view ns) const;
    // The interface whose name equals `name` without regard to case, or null.
    const InterfaceInfo* ByName(std::string_view name) const;
    const std::deque<InterfaceInfo>& All() const { return interfaces_; }

private:
    std::deque<InterfaceInfo> interfaces_;
};

// The process's one interface registry.
InterfaceRegistry& Interfaces();

}  // namespace platform::soap
