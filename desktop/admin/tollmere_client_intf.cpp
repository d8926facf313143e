#include "tollmere_client_intf.h"

namespace {

void RegisterTypes() {
    TypeRegistry& types = Types();
    const std::string ns = kTollmereTypeNamespace;
    types.RegisterEnum<TTollmereDataSourceType>(
        "TTollmereDataSourceType", ns, {"zkdstUNKNOWN", "zkdstAccess", "zkdstSQLServer", "zkdstCustomConnStr"});
    types.RegisterRecord<TDatabaseConfig>("TDatabaseConfig", ns)
        .Field("Success", &TDatabaseConfig::Success)
        .Field("DBDataSourceType", &TDatabaseConfig::DBDataSourceType)
        .Field("ConnectionString", &TDatabaseConfig::ConnectionString)
        .Field("ConfigFileExists", &TDatabaseConfig::ConfigFileExists)
        .Field("ErrorMessage", &TDatabaseConfig::ErrorMessage);
    types.RegisterRecord<TTollmereUserRecord>("TTollmereUserRecord", ns)
        .Field("TollmereUserID", &TTollmereUserRecord::TollmereUserID)
        .Field("IsAdministrator", &TTollmereUserRecord::IsAdministrator)
        .Field("TollmereUserName", &TTollmereUserRecord::TollmereUserName)
        .Field("PasswordHash", &TTollmereUserRecord::PasswordHash)
        .Field("Password", &TTollmereUserRecord::Password)
        .Field("PrimaryEMail", &TTollmereUserRecord::PrimaryEMail)
        .Field("Deleted", &TTollmereUserRecord::Deleted);
    types.RegisterArray<TTollmereUserRecord>("TTollmereUserRecordArray", ns);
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
    types.RegisterRecord<TRecordResponse>("TRecordResponse", ns)
        .Field("Success", &TRecordResponse::Success)
        .Field("PrimaryKeyValue", &TRecordResponse::PrimaryKeyValue)
        .Field("ErrorMessage", &TRecordResponse::ErrorMessage);
}

const InterfaceInfo& Register() {
    // The operations name the record types, so they are added once the types exist.
    InterfaceBuilder iface =
        Interfaces().Register(kTollmereInterfaceName, kTollmereInterfaceNamespace, kTollmereSoapActionPattern);
    RegisterTypes();
    using S = std::string;
    using User = TTollmereUserRecord;
    return iface.Op<TDatabaseConfig>("TestDatabaseConfig", {Param<S>("ASessionID")})
        .Op<TDatabaseConfig>("SetDatabaseConfig", {Param<S>("NewConnectionString"),
                                                   Param<TTollmereDataSourceType>("NewDataSourceType"),
                                                   Param<S>("ASessionID")})
        .Op<bool>("AnAdminExists")
        .Op<TTollmereUserRecords>("GetAllAdministrators", {Param<S>("ASessionID")})
        .Op<TLogInResult>("GetSessionIDLogIn", {Param<S>("ATollmereUserName"), Param<S>("APassword")})
        .Op<void>("TerminateSession", {Param<S>("ASessionID")})
        .Op<bool>("RenewSession", {Param<S>("ASessionID")})
        .Op<TRecordResponse>("AddTollmereUserRecord", {Param<User>("ATollmereUserRecord"), Param<S>("ASessionID")})
        .Op<TRecordResponse>("EditTollmereUserRecord", {Param<User>("ATollmereUserRecord"), Param<S>("ASessionID")})
        .Op<TRecordResponse>("DeleteTollmereUserRecord",
                             {Param<User>("ATollmereUserRecord"), Param<S>("ASessionID")})
        // A plain parameter here; the answer's element is still read into the caller's record.
        .Op<TRecordResponse>("GetTollmereUserRecord",
                             {Param<int32_t>("ATollmereUserID"), Param<S>("ASessionID"), Param<User>("ATollmereUserRecord")})
        .Op<bool>("PingService")
        .Info();
}

}  // namespace

const InterfaceInfo& RegisterTollmereClient() {
    static const InterfaceInfo& info = Register();
    return info;
}
