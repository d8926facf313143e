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

// The argument of parameter `p` as the service's methods take it: a record by
// pointer, null when the request had none; the record sent back by reference,
// a new one when the request had none, so the operation always has one to fill.
template <class T, bool SentBack> decltype(auto) Argument(SoapCall& call, const WireParam<T, SentBack>& p) {
    if constexpr (std::is_same_v<T, std::string>) return call.String(p.name);
    else if constexpr (std::is_same_v<T, int32_t>) return call.Int(p.name);
    else if constexpr (std::is_same_v<T, bool>) return call.Bool(p.name);
    else if constexpr (std::is_enum_v<T>) return call.Enum<T>(p.name);
    else if constexpr (!SentBack) return call.Record<T>(p.name);
    else {
        if (!call.Record<T>(p.name)) call.SetRecord(p.name, std::make_unique<T>());
        return *call.Record<T>(p.name);
    }
}

// Runs `method` of the call's service object with the arguments of `op` in the
// contract's order and types, and sets its answer as the result. A method whose
// parameters or answer differ from the contract's does not compile.
template <class Result, class... Params, class Method>
Handler On(const WireOperation<Result, Params...>& op, Method method) {
    return {op.name, [op, method](Impl& service, SoapCall& call) {
                std::apply(
                    [&](const Params&... p) {
                        using Answer = std::invoke_result_t<Method, Impl&, decltype(Argument(call, p))...>;
                        static_assert(std::is_same_v<Answer, TollmereAnswer<Result, TRecordResponse>>,
                                      "the method answers another type than the contract declares");
                        if constexpr (std::is_void_v<Answer>) std::invoke(method, service, Argument(call, p)...);
                        else call.SetResult(std::invoke(method, service, Argument(call, p)...));
                    },
                    op.params);
            }};
}

// The implementation of each operation.
const std::vector<Handler>& Handlers() {
    static const std::vector<Handler> handlers = {
        On(kTestDatabaseConfig, &Impl::TestDatabaseConfig),
        On(kSetDatabaseConfig, &Impl::SetDatabaseConfig),
        On(kAnAdminExists, &Impl::AnAdminExists),
        On(kGetAllAdministrators, &Impl::GetAllAdministrators),
        On(kGetSessionIDLogIn, &Impl::GetSessionIDLogIn),
        On(kTerminateSession, &Impl::TerminateSession),
        On(kRenewSession, &Impl::RenewSession),
        On(kAddTollmereUserRecord, &Impl::AddTollmereUserRecord),
        On(kEditTollmereUserRecord, &Impl::EditTollmereUserRecord),
        On(kDeleteTollmereUserRecord, &Impl::DeleteTollmereUserRecord),
        On(kGetTollmereUserRecord, &Impl::GetTollmereUserRecord),
        On(kPingService, &Impl::PingService),
    };
    return handlers;
}

void Bind() {
    CheckTollmereInvoker(kTollmereOperations);
    RegisterTollmereInterface();
    ServiceBinder<Impl> binder = BindService<Impl>(kTollmereInterfaceName);
    for (const Handler& h : Handlers()) binder.On(std::string(h.operation), h.run);
}

}  // namespace

void CheckTollmereInvoker(std::span<const TollmereOperation> contract) {
    std::vector<std::string_view> names;
    for (const Handler& h : Handlers()) names.push_back(h.operation);
    CheckTollmereOperationNames(names, "The service's invoker", contract);
}

void RegisterTollmereService() {
    static std::once_flag once;
    std::call_once(once, Bind);
}

}  // namespace tollmere
