#include "tollmere_invoker.h"

#include "soap_server.h"
#include "tollmere_service_impl.h"

#include <functional>
#include <mutex>
#include <vector>

using namespace tollmere::contract;
using namespace platform::soap;

namespace tollmere {

namespace {

using Impl = TTollmereServiceImpl;

struct Handler {
    std::string_view operation;
    std::function<void(Impl&, SoapCall&)> run;
};

// The implementation of each operation, by its wire name.
const std::vector<Handler>& Handlers() {
    static const std::vector<Handler> handlers = {
        {"TestDatabaseConfig",
         [](Impl& s, SoapCall& c) { c.SetResult(s.TestDatabaseConfig(c.String("ASessionID"))); }},
        {"SetDatabaseConfig",
         [](Impl& s, SoapCall& c) {
             c.SetResult(s.SetDatabaseConfig(c.String("NewConnectionString"),
                                             c.Enum<TTollmereDataSourceType>("NewDataSourceType"),
                                             c.String("ASessionID")));
         }},
        {"AnAdminExists", [](Impl& s, SoapCall& c) { c.SetResult(s.AnAdminExists()); }},
        {"GetAllAdministrators",
         [](Impl& s, SoapCall& c) { c.SetResult(s.GetAllAdministrators(c.String("ASessionID"))); }},
        {"GetSessionIDLogIn",
         [](Impl& s, SoapCall& c) {
             c.SetResult(s.GetSessionIDLogIn(c.String("ATollmereUserName"), c.String("APassword")));
         }},
        {"TerminateSession", [](Impl& s, SoapCall& c) { s.TerminateSession(c.String("ASessionID")); }},
        {"RenewSession", [](Impl& s, SoapCall& c) { c.SetResult(s.RenewSession(c.String("ASessionID"))); }},
        {"AddTollmereUserRecord",
         [](Impl& s, SoapCall& c) {
             c.SetResult(s.AddTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                 c.String("ASessionID")));
         }},
        {"EditTollmereUserRecord",
         [](Impl& s, SoapCall& c) {
             c.SetResult(s.EditTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                  c.String("ASessionID")));
         }},
        {"DeleteTollmereUserRecord",
         [](Impl& s, SoapCall& c) {
             c.SetResult(s.DeleteTollmereUserRecord(c.Record<TTollmereUserRecord>("ATollmereUserRecord"),
                                                    c.String("ASessionID")));
         }},
        {"GetTollmereUserRecord",
         [](Impl& s, SoapCall& c) {
             // A request without the record gets a new one, filled from the row.
             if (!c.Record<TTollmereUserRecord>("ATollmereUserRecord"))
                 c.SetRecord("ATollmereUserRecord", std::make_unique<TTollmereUserRecord>());
             auto* record = c.Record<TTollmereUserRecord>("ATollmereUserRecord");
             c.SetResult(s.GetTollmereUserRecord(c.Int("ATollmereUserID"), c.String("ASessionID"), *record));
         }},
        {"PingService", [](Impl& s, SoapCall& c) { c.SetResult(s.PingService()); }},
    };
    return handlers;
}

void Bind() {
    std::vector<std::string_view> names;
    for (const Handler& h : Handlers()) names.push_back(h.operation);
    CheckTollmereOperationNames(names, "The service's invoker");
    RegisterTollmereInterface();
    ServiceBinder<Impl> binder = BindService<Impl>(kTollmereInterfaceName);
    for (const Handler& h : Handlers()) binder.On(std::string(h.operation), h.run);
}

}  // namespace

void RegisterTollmereService() {
    static std::once_flag once;
    std::call_once(once, Bind);
}

}  // namespace tollmere
