#include "tollmere_invoker.h"

#include "soap_server.h"
#include "tollmere_service_impl.h"

#include <mutex>

namespace {

using Impl = TTollmereServiceImpl;

void Bind() {
    RegisterTollmereInterface();
    BindService<Impl>(kTollmereInterfaceName)
        .On("TestDatabaseConfig",
            [](Impl& s, SoapCall& c) { c.SetResult(s.TestDatabaseConfig(c.String("ASessionID"))); })
        .On("SetDatabaseConfig",
            [](Impl& s, SoapCall& c) {
                c.SetResult(s.SetDatabaseConfig(c.String("NewConnectionString"),
                                                c.Enum<TTollmereDataSourceType>("NewDataSourceType"),
                                                c.String("ASessionID")));
            })
        .On("AnAdminExists", [](Impl& s, SoapCall& c) { c.SetResult(s.AnAdminExists()); })
        .On("GetAllAdministrators",
            [](Impl& s, SoapCall& c) { c.SetResult(s.GetAllAdministrators(c.String("ASessionID"))); })
        .On("GetSessionIDLogIn",
            [](Impl& s, SoapCall& c) {
                c.SetResult(s.GetSessionIDLogIn(c.String("ATollmereUserName"), c.String("APassword")));
            })
        .On("TerminateSession", [](Impl& s, SoapCall& c) { s.TerminateSession(c.String("ASessionID")); })
        .On("RenewSession", [](Impl& s, SoapCall& c) { c.SetResult(s.RenewSession(c.String("ASessionID"))); })
        .On("AddTollmereUserRecord",
            [](Impl& s, SoapCall& c) {
                c.SetResult(s.AddTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                    c.String("ASessionID")));
            })
        .On("EditTollmereUserRecord",
            [](Impl& s, SoapCall& c) {
                c.SetResult(s.EditTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                     c.String("ASessionID")));
            })
        .On("DeleteTollmereUserRecord",
            [](Impl& s, SoapCall& c) {
                c.SetResult(s.DeleteTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                       c.String("ASessionID")));
            })
        .On("GetTollmereUserRecord",
            [](Impl& s, SoapCall& c) {
                // A request without the record gets a new one, filled from the row.
                if (!c.Record<TTollmereUserRecord>("ATollmereUserRecord"))
                    c.SetRecord("ATollmereUserRecord", std::make_unique<TTollmereUserRecord>());
                auto* record = c.Record<TTollmereUserRecord>("ATollmereUserRecord");
                c.SetResult(s.GetTollmereUserRecord(c.Int("ATollmereUserID"), c.String("ASessionID"), *record));
            })
        .On("PingService", [](Impl& s, SoapCall& c) { c.SetResult(s.PingService()); });
}

}  // namespace

void RegisterTollmereService() {
    static std::once_flag once;
    std::call_once(once, Bind);
}
