// The wire contract of ITollmereService, declared once for both ends: namespaces and
// SOAPAction form, the enumeration, each record's fields in wire order and the twelve
// operations with their parameters' names and types. The service and the desktop
// program build their registrations from it and name every operation and parameter
// through it.
#pragma once

#include "invokable_registry.h"
#include "remotable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tollmere::contract {

inline constexpr const char* kTollmereInterfaceName = "ITollmereService";
// "urn:", the declaring unit's name, "-" and the interface name.
inline constexpr const char* kTollmereInterfaceNamespace = "urn:TollmereService-ITollmereService";
// The interface namespace, "#" and the operation's name.
inline constexpr const char* kTollmereSoapActionPattern = "urn:TollmereService-ITollmereService#%operationName%";
inline constexpr const char* kTollmereTypeNamespace = "urn:TollmereService";

static_assert(std::string_view(kTollmereSoapActionPattern).starts_with(kTollmereInterfaceNamespace) &&
              std::string_view(kTollmereSoapActionPattern).substr(std::string_view(kTollmereInterfaceNamespace).size()) ==
                  "#%operationName%");

enum TTollmereDataSourceType : uint8_t { zkdstUNKNOWN, zkdstAccess, zkdstSQLServer, zkdstCustomConnStr };

// Constant so that it is ready before any registration made while the program starts.
inline constexpr std::array<const char*, 4> kTollmereDataSourceTypeNames = {"zkdstUNKNOWN", "zkdstAccess",
                                                                           "zkdstSQLServer", "zkdstCustomConnStr"};

// The records, fields in wire order. TRecordResponse is each side's own: its
// PrimaryKeyValue starts at -1 on the service and at 0 on the client. In the
// operations below EndRecordResponse stands for it.
struct EndRecordResponse {};

class TLogInResult : public platform::soap::TRemotable {
public:
    std::string SessionID;
    bool Success = false;
    int32_t TollmereUserID = 0;
    bool IsAdmin = false;
};

class TTollmereUserRecord : public platform::soap::TRemotable {
public:
    int32_t TollmereUserID = 0;
    bool IsAdministrator = false;
    std::string TollmereUserName;
    std::string PasswordHash;
    std::string Password;
    std::string PrimaryEMail;
    bool Deleted = false;
};

// The list owns its element records; copy one to keep it beyond the list.
using TTollmereUserRecordArray = std::vector<std::unique_ptr<TTollmereUserRecord>>;

class TTollmereUserRecords : public platform::soap::TRemotable {
public:
    bool Success = false;
    std::string ErrorMessage;
    int32_t NumRecords = 0;
    TTollmereUserRecordArray TollmereUserRecordArray;
};

class TDatabaseConfig : public platform::soap::TRemotable {
public:
    bool Success = false;
    TTollmereDataSourceType DBDataSourceType = zkdstUNKNOWN;
    std::string ConnectionString;
    bool ConfigFileExists = false;
    std::string ErrorMessage;
};

template <class T> inline constexpr bool kNotInTheContract = false;

// The XML name of a type that travels as a parameter or a result; empty for no
// result. A type the contract does not declare has none: naming it does not compile.
template <class T> constexpr std::string_view WireName() {
    if constexpr (std::is_void_v<T>) return "";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, int32_t>) return "int";
    else if constexpr (std::is_same_v<T, bool>) return "boolean";
    else if constexpr (std::is_same_v<T, TTollmereDataSourceType>) return "TTollmereDataSourceType";
    else if constexpr (std::is_same_v<T, TDatabaseConfig>) return "TDatabaseConfig";
    else if constexpr (std::is_same_v<T, TTollmereUserRecord>) return "TTollmereUserRecord";
    else if constexpr (std::is_same_v<T, TTollmereUserRecords>) return "TTollmereUserRecords";
    else if constexpr (std::is_same_v<T, TLogInResult>) return "TLogInResult";
    else if constexpr (std::is_same_v<T, EndRecordResponse>) return "TRecordResponse";
    else static_assert(kNotInTheContract<T>, "ITollmereService's contract declares no such type");
}

template <class T> std::string WireNameText() { return std::string(WireName<T>()); }

// The seven types with the SOAP layer, in the order the WSDL lists them. R is the
// side's TRecordResponse.
template <class R> void RegisterTollmereTypes() {
    platform::soap::TypeRegistry& types = platform::soap::Types();
    const std::string ns = kTollmereTypeNamespace;
    types.RegisterEnum<TTollmereDataSourceType>(
        WireNameText<TTollmereDataSourceType>(), ns,
        {kTollmereDataSourceTypeNames.begin(), kTollmereDataSourceTypeNames.end()});
    types.RegisterRecord<TDatabaseConfig>(WireNameText<TDatabaseConfig>(), ns)
        .Field("Success", &TDatabaseConfig::Success)
        .Field("DBDataSourceType", &TDatabaseConfig::DBDataSourceType)
        .Field("ConnectionString", &TDatabaseConfig::ConnectionString)
        .Field("ConfigFileExists", &TDatabaseConfig::ConfigFileExists)
        .Field("ErrorMessage", &TDatabaseConfig::ErrorMessage);
    using U = TTollmereUserRecord;
    types.RegisterRecord<U>(WireNameText<U>(), ns)
        .Field("TollmereUserID", &U::TollmereUserID)
        .Field("IsAdministrator", &U::IsAdministrator)
        .Field("TollmereUserName", &U::TollmereUserName)
        .Field("PasswordHash", &U::PasswordHash)
        .Field("Password", &U::Password)
        .Field("PrimaryEMail", &U::PrimaryEMail)
        .Field("Deleted", &U::Deleted);
    types.RegisterArray<U>("TTollmereUserRecordArray", ns);
    types.RegisterRecord<TTollmereUserRecords>(WireNameText<TTollmereUserRecords>(), ns)
        .Field("Success", &TTollmereUserRecords::Success)
        .Field("ErrorMessage", &TTollmereUserRecords::ErrorMessage)
        .Field("NumRecords", &TTollmereUserRecords::NumRecords)
        .Field("TollmereUserRecordArray", &TTollmereUserRecords::TollmereUserRecordArray);
    types.RegisterRecord<TLogInResult>(WireNameText<TLogInResult>(), ns)
        .Field("SessionID", &TLogInResult::SessionID)
        .Field("Success", &TLogInResult::Success)
        .Field("TollmereUserID", &TLogInResult::TollmereUserID)
        .Field("IsAdmin", &TLogInResult::IsAdmin);
    types.RegisterRecord<R>(WireNameText<EndRecordResponse>(), ns)
        .Field("Success", &R::Success)
        .Field("PrimaryKeyValue", &R::PrimaryKeyValue)
        .Field("ErrorMessage", &R::ErrorMessage);
}

// One parameter of type T by its wire name. SentBack: the service sends its value
// back after the result (the record of GetTollmereUserRecord).
template <class T, bool SentBack = false> struct WireParam {
    using Type = T;
    static constexpr bool sentBack = SentBack;
    std::string_view name;
};

// One operation answering Result (void: nothing), with its parameters in order.
template <class Result, class... Params> struct WireOperation {
    std::string_view name;
    std::tuple<Params...> params{};
};

inline constexpr WireParam<std::string> kSessionParam{"ASessionID"};
inline constexpr WireParam<TTollmereUserRecord> kUserRecordParam{"ATollmereUserRecord"};
using UserRecordOperation = WireOperation<EndRecordResponse, WireParam<TTollmereUserRecord>, WireParam<std::string>>;

// The operations of ITollmereService. Both ends call and bind them through these.
inline constexpr WireOperation<TDatabaseConfig, WireParam<std::string>> kTestDatabaseConfig{"TestDatabaseConfig",
                                                                                           {kSessionParam}};
inline constexpr WireOperation<TDatabaseConfig, WireParam<std::string>, WireParam<TTollmereDataSourceType>,
                               WireParam<std::string>>
    kSetDatabaseConfig{"SetDatabaseConfig", {{"NewConnectionString"}, {"NewDataSourceType"}, kSessionParam}};
inline constexpr WireOperation<bool> kAnAdminExists{"AnAdminExists"};
inline constexpr WireOperation<TTollmereUserRecords, WireParam<std::string>> kGetAllAdministrators{
    "GetAllAdministrators", {kSessionParam}};
inline constexpr WireOperation<TLogInResult, WireParam<std::string>, WireParam<std::string>> kGetSessionIDLogIn{
    "GetSessionIDLogIn", {{"ATollmereUserName"}, {"APassword"}}};
inline constexpr WireOperation<void, WireParam<std::string>> kTerminateSession{"TerminateSession", {kSessionParam}};
inline constexpr WireOperation<bool, WireParam<std::string>> kRenewSession{"RenewSession", {kSessionParam}};
inline constexpr UserRecordOperation kAddTollmereUserRecord{"AddTollmereUserRecord", {kUserRecordParam, kSessionParam}};
inline constexpr UserRecordOperation kEditTollmereUserRecord{"EditTollmereUserRecord",
                                                             {kUserRecordParam, kSessionParam}};
inline constexpr UserRecordOperation kDeleteTollmereUserRecord{"DeleteTollmereUserRecord",
                                                               {kUserRecordParam, kSessionParam}};
inline constexpr WireOperation<EndRecordResponse, WireParam<int32_t>, WireParam<std::string>,
                               WireParam<TTollmereUserRecord, true>>
    kGetTollmereUserRecord{"GetTollmereUserRecord", {{"ATollmereUserID"}, kSessionParam, {kUserRecordParam.name}}};
inline constexpr WireOperation<bool> kPingService{"PingService"};

// The twelve in wire order.
inline constexpr std::tuple kTollmereWireOperations{
    kTestDatabaseConfig, kSetDatabaseConfig, kAnAdminExists, kGetAllAdministrators,
    kGetSessionIDLogIn, kTerminateSession, kRenewSession, kAddTollmereUserRecord,
    kEditTollmereUserRecord, kDeleteTollmereUserRecord, kGetTollmereUserRecord, kPingService};

// What an end's method answers for an operation of result T: records as owned
// objects, EndRecordResponse as the end's own R.
template <class T, class R>
using TollmereAnswer = std::conditional_t<
    std::is_same_v<T, EndRecordResponse>, std::unique_ptr<R>,
    std::conditional_t<std::is_base_of_v<platform::soap::TRemotable, T>, std::unique_ptr<T>, T>>;

// One parameter as the registrations read it: its wire name, its type's XML name,
// and whether the service sends it back after the result.
struct TollmereParam {
    std::string_view name;
    std::string_view type;
    bool sentBack = false;
};

struct TollmereOperation {
    std::string_view name;
    std::string_view result;  // empty: the operation answers nothing
    std::array<TollmereParam, 3> entries{};
    size_t arity = 0;

    std::span<const TollmereParam> Params() const { return {entries.data(), arity}; }
};

template <class Result, class... Params>
constexpr TollmereOperation DescribeOperation(const WireOperation<Result, Params...>& op) {
    TollmereOperation d{op.name, WireName<Result>()};
    std::apply(
        [&d](const Params&... p) {
            ((d.entries[d.arity++] = {p.name, WireName<typename Params::Type>(), Params::sentBack}), ...);
        },
        op.params);
    return d;
}

// The operations of ITollmereService in wire order, as the registrations read them.
inline constexpr std::array<TollmereOperation, 12> kTollmereOperations =
    std::apply([](const auto&... op) { return std::array{DescribeOperation(op)...}; }, kTollmereWireOperations);

// The registered type whose XML name is `xmlName`; the contract's types must be
// registered first.
inline platform::soap::SoapType TollmereWireType(std::string_view xmlName) {
    if (xmlName.empty()) return {};
    if (xmlName == "string") return {platform::soap::SoapKind::String};
    if (xmlName == "int") return {platform::soap::SoapKind::Int};
    if (xmlName == "boolean") return {platform::soap::SoapKind::Bool};
    for (const platform::soap::EnumInfo* e : platform::soap::Types().Enums())
        if (e->ns == kTollmereTypeNamespace && e->name == xmlName) return {platform::soap::SoapKind::Enum, e};
    for (const platform::soap::RecordInfo* r : platform::soap::Types().Records())
        if (r->ns == kTollmereTypeNamespace && r->name == xmlName) return {platform::soap::SoapKind::Record, nullptr, r};
    throw std::logic_error("The ITollmereService contract names the type " + std::string(xmlName) +
                           ", which is not registered");
}

// Which end registers: the service declares the record it sends back as an in-and-out
// parameter, the client as a plain one (it still reads the record sent back).
enum class TollmereEnd { Service, Client };

// Appends the twelve operations to the interface; the types must be registered first.
inline void AddTollmereOperations(platform::soap::InterfaceBuilder& iface, TollmereEnd end) {
    for (const TollmereOperation& op : kTollmereOperations) {
        std::vector<platform::soap::ParamInfo> params;
        for (const TollmereParam& p : op.Params())
            params.push_back({std::string(p.name), TollmereWireType(p.type), p.sentBack && end == TollmereEnd::Service});
        iface.Add({std::string(op.name), std::move(params), TollmereWireType(op.result)});
    }
}

// Registers the interface with its namespace and SOAPAction pattern, then the types,
// then the operations that refer to them. Once per process; R is the side's TRecordResponse.
template <class R> const platform::soap::InterfaceInfo& RegisterTollmereContract(TollmereEnd end) {
    platform::soap::InterfaceBuilder iface =
        platform::soap::Interfaces().Register(kTollmereInterfaceName, kTollmereInterfaceNamespace, kTollmereSoapActionPattern);
    RegisterTollmereTypes<R>();
    AddTollmereOperations(iface, end);
    return iface.Info();
}

// Checks the operations one end binds or calls (`who` names it in the message) against
// `contract`: each must be one of its operations, spelt exactly, bound once, and none
// may be left out. Both ends run it before they register, at the program's start.
inline void CheckTollmereOperationNames(std::span<const std::string_view> names, std::string_view who,
                                        std::span<const TollmereOperation> contract = kTollmereOperations) {
    std::set<std::string_view> bound;
    for (std::string_view name : names) {
        bool known = false;
        for (const TollmereOperation& op : contract) known = known || op.name == name;
        if (!known)
            throw std::logic_error(std::string(who) + " names the operation \"" + std::string(name) +
                                   "\", which ITollmereService does not declare");
        if (!bound.insert(name).second)
            throw std::logic_error(std::string(who) + " names the operation " + std::string(name) + " twice");
    }
    for (const TollmereOperation& op : contract)
        if (!bound.count(op.name))
            throw std::logic_error(std::string(who) + " leaves out the operation " + std::string(op.name) +
                                   " of ITollmereService");
}

}  // namespace tollmere::contract
