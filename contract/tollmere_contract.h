// The wire contract of ITollmereService, declared once for both ends: namespaces and
// SOAPAction form, the enumeration, each record's fields in wire order and the twelve
// operations. The service and the desktop program build their registrations from it.
#pragma once

#include "invokable_registry.h"
#include "remotable.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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
// PrimaryKeyValue starts at -1 on the service and at 0 on the client.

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

// The seven types with the SOAP layer, in the order the WSDL lists them. R is the
// side's TRecordResponse.
template <class R> void RegisterTollmereTypes() {
    platform::soap::TypeRegistry& types = platform::soap::Types();
    const std::string ns = kTollmereTypeNamespace;
    types.RegisterEnum<TTollmereDataSourceType>(
        "TTollmereDataSourceType", ns, {kTollmereDataSourceTypeNames.begin(), kTollmereDataSourceTypeNames.end()});
    types.RegisterRecord<TDatabaseConfig>("TDatabaseConfig", ns)
        .Field("Success", &TDatabaseConfig::Success)
        .Field("DBDataSourceType", &TDatabaseConfig::DBDataSourceType)
        .Field("ConnectionString", &TDatabaseConfig::ConnectionString)
        .Field("ConfigFileExists", &TDatabaseConfig::ConfigFileExists)
        .Field("ErrorMessage", &TDatabaseConfig::ErrorMessage);
    using U = TTollmereUserRecord;
    types.RegisterRecord<U>("TTollmereUserRecord", ns)
        .Field("TollmereUserID", &U::TollmereUserID)
        .Field("IsAdministrator", &U::IsAdministrator)
        .Field("TollmereUserName", &U::TollmereUserName)
        .Field("PasswordHash", &U::PasswordHash)
        .Field("Password", &U::Password)
        .Field("PrimaryEMail", &U::PrimaryEMail)
        .Field("Deleted", &U::Deleted);
    types.RegisterArray<U>("TTollmereUserRecordArray", ns);
    types.RegisterRecord<TTollmereUserRecords>("TTollmereUserRecords", ns)
        .Field("Success", &TTollmereUserRecords::Success)
        .Field("ErrorMessage", &TTollmereUserRecords::ErrorMessage)
        .Field("NumRecords", &TTollmereUserRecords::NumRecords)
        .Field("TollmereUserRecordArray", &TTollmereUserRecords::TollmereUserRecordArray);
    types.RegisterRecord<TLogInResult>("TLogInResult", ns)
        .Field("SessionID", &TLogInResult::SessionID)
        .Field("Success", &TLogInResult::Success)
        .Field("TollmereUserID", &TLogInResult::TollmereUserID)
        .Field("IsAdmin", &TLogInResult::IsAdmin);
    types.RegisterRecord<R>("TRecordResponse", ns)
        .Field("Success", &R::Success)
        .Field("PrimaryKeyValue", &R::PrimaryKeyValue)
        .Field("ErrorMessage", &R::ErrorMessage);
}

// One parameter: its wire name, its type's XML name ("string", "int", "boolean" or a
// type of the contract), and whether the service sends it back after the result.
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

namespace tollmere_contract_detail {
constexpr TollmereOperation Op(std::string_view name, std::string_view result,
                               std::initializer_list<TollmereParam> params = {}) {
    TollmereOperation op{name, result};
    for (const TollmereParam& p : params) op.entries[op.arity++] = p;
    return op;
}
}  // namespace tollmere_contract_detail

// The operations of ITollmereService in wire order, with their parameters in order.
inline constexpr std::array<TollmereOperation, 12> kTollmereOperations = [] {
    using tollmere_contract_detail::Op;
    constexpr TollmereParam session{"ASessionID", "string"};
    constexpr TollmereParam user{"ATollmereUserRecord", "TTollmereUserRecord"};
    return std::array<TollmereOperation, 12>{
        Op("TestDatabaseConfig", "TDatabaseConfig", {session}),
        Op("SetDatabaseConfig", "TDatabaseConfig",
           {{"NewConnectionString", "string"}, {"NewDataSourceType", "TTollmereDataSourceType"}, session}),
        Op("AnAdminExists", "boolean"),
        Op("GetAllAdministrators", "TTollmereUserRecords", {session}),
        Op("GetSessionIDLogIn", "TLogInResult", {{"ATollmereUserName", "string"}, {"APassword", "string"}}),
        Op("TerminateSession", "", {session}),
        Op("RenewSession", "boolean", {session}),
        Op("AddTollmereUserRecord", "TRecordResponse", {user, session}),
        Op("EditTollmereUserRecord", "TRecordResponse", {user, session}),
        Op("DeleteTollmereUserRecord", "TRecordResponse", {user, session}),
        Op("GetTollmereUserRecord", "TRecordResponse",
           {{"ATollmereUserID", "int"}, session, {"ATollmereUserRecord", "TTollmereUserRecord", true}}),
        Op("PingService", "boolean"),
    };
}();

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

// Checks the operation names one end binds (`who` names it in the message): each must
// be one of the contract's, spelt exactly, bound once, and none may be left out. Both
// ends call it when they register, so a misspelt name stops the program at start.
inline void CheckTollmereOperationNames(std::span<const std::string_view> names, std::string_view who) {
    std::set<std::string_view> bound;
    for (std::string_view name : names) {
        bool known = false;
        for (const TollmereOperation& op : kTollmereOperations) known = known || op.name == name;
        if (!known)
            throw std::logic_error(std::string(who) + " names the operation \"" + std::string(name) +
                                   "\", which ITollmereService does not declare");
        if (!bound.insert(name).second)
            throw std::logic_error(std::string(who) + " names the operation " + std::string(name) + " twice");
    }
    for (const TollmereOperation& op : kTollmereOperations)
        if (!bound.count(op.name))
            throw std::logic_error(std::string(who) + " leaves out the operation " + std::string(op.name) +
                                   " of ITollmereService");
}

}  // namespace tollmere::contract
