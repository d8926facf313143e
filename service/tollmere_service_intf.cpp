#include "tollmere_service_intf.h"

#include <mutex>

namespace {

const InterfaceInfo& Register() {
    RegisterTollmereTypes();
    using S = std::string;
    return Interfaces()
        .Register(kTollmereInterfaceName, kTollmereInterfaceNamespace,
                  std::string(kTollmereInterfaceNamespace) + "#%operationName%")
        .Op<TDatabaseConfig>("TestDatabaseConfig", {Param<S>("ASessionID")})
        .Op<TDatabaseConfig>("SetDatabaseConfig", {Param<S>("NewConnectionString"),
                                                   Param<TTollmereDataSourceType>("NewDataSourceType"),
                                                   Param<S>("ASessionID")})
        .Op<bool>("AnAdminExists")
        .Op<TTollmereUserRecords>("GetAllAdministrators", {Param<S>("ASessionID")})
        .Op<TLogInResult>("GetSessionIDLogIn", {Param<S>("ATollmereUserName"), Param<S>("APassword")})
        .Op<void>("TerminateSession", {Param<S>("ASessionID")})
        .Op<bool>("RenewSession", {Param<S>("ASessionID")})
        .Op<TRecordResponse>("AddTollmereUserRecord",
                             {Param<TTollmereUserRecord>("ATollmereUserRecord"), Param<S>("ASessionID")})
        .Op<TRecordResponse>("EditTollmereUserRecord",
                             {Param<TTollmereUserRecord>("ATollmereUserRecord"), Param<S>("ASessionID")})
        .Op<TRecordResponse>("DeleteTollmereUserRecord",
                             {Param<TTollmereUserRecord>("ATollmereUserRecord"), Param<S>("ASessionID")})
        .Op<TRecordResponse>("GetTollmereUserRecord", {Param<int32_t>("ATollmereUserID"), Param<S>("ASessionID"),
                                                       VarParam<TTollmereUserRecord>("ATollmereUserRecord")})
        .Op<bool>("PingService")
        .Info();
}

}  // namespace

const InterfaceInfo& RegisterTollmereInterface() {
    static const InterfaceInfo& info = Register();
    return info;
}
