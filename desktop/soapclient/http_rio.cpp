/*
 * Carries out each operation of the remote service over SOAP. Each public method passes its
 * contract constant and arguments to Call, which turns every argument into a SoapValue and hands
 * them to Invoke. Invoke looks the operation up in the registered interface, writes the request,
 * lets the transport fix the SOAPAction, posts it and reads the answer, refilling any record
 * passed by pointer. Call then makes the answer a bool, a record owned by the caller, or nothing.
 * CallNames lists the wire names so CheckTollmereClient can compare them with the contract.
 */
#include "http_rio.h"

#include "soap_client.h"

using namespace tollmere::contract;
using namespace platform::soap;

namespace varnholt::admin {

namespace {

// The value of one argument for parameter `p`: a record sent back is refilled
// from the answer, so it is passed by pointer.
template <class T, bool SentBack>
SoapValue Argument(const WireParam<T, SentBack>&, std::conditional_t<SentBack, T*, const T&> value) {
    // A sent-back parameter takes the caller's pointer as an in-out value, so ReadResponse can
    // fill the caller's own record; any other parameter becomes a plain input value.
    if constexpr (SentBack) return SoapValue::InOut(value);
    else return SoapValue(value);
}

}  // namespace

// Built from the same constants the methods below pass to Call, so the list names exactly what
// they call, in the interface's order.
const std::array<std::string_view, 12>& THTTPRIO::CallNames() {
    static constexpr std::array<std::string_view, 12> names = {
        kTestDatabaseConfig.name, kSetDatabaseConfig.name, kAnAdminExists.name, kGetAllAdministrators.name,
        kGetSessionIDLogIn.name, kTerminateSession.name, kRenewSession.name, kAddTollmereUserRecord.name,
        kEditTollmereUserRecord.name, kDeleteTollmereUserRecord.name, kGetTollmereUserRecord.name, kPingService.name};
    return names;
}

void CheckTollmereClient(std::span<const TollmereOperation> contract) {
    // "THTTPRIO" is the label the check uses in its messages.
    CheckTollmereOperationNames(THTTPRIO::CallNames(), "THTTPRIO", contract);
}

// RegisterTollmereClient keeps its registration in a function-local static, so this reference
// stays valid for the object's whole life.
THTTPRIO::THTTPRIO() : iface_(RegisterTollmereClient()) {}

template <class Result, class... Params, class... Args>
TollmereAnswer<Result, TRecordResponse> THTTPRIO::Call(const WireOperation<Result, Params...>& op,
                                                       const Args&... args) {
    // A wrong argument count fails here; a wrong argument type fails in Argument, whose value
    // parameter is fixed by the contract's parameter type.
    static_assert(sizeof...(Args) == sizeof...(Params), "the contract declares another number of parameters");
    // std::apply unpacks the contract's parameter tuple so that each parameter p pairs with the
    // argument at the same position; the braced list evaluates the Argument calls left to right,
    // keeping wire order.
    SoapValue answer =
        std::apply([&](const Params&... p) { return Invoke(op.name, {Argument(p, args)...}); }, op.params);
    using Answer = TollmereAnswer<Result, TRecordResponse>;
    // A bool answer is read as Bool; otherwise the record is taken out as the element type of
    // Answer; a void answer returns nothing.
    if constexpr (std::is_same_v<Answer, bool>) return answer.Bool();
    else if constexpr (!std::is_void_v<Answer>) return answer.TakeRecord<typename Answer::element_type>();
}

SoapValue THTTPRIO::Invoke(std::string_view name, const std::vector<SoapValue>& args) {
    const OperationInfo& op = iface_.Operation(name);
    std::string request = WriteRequest(iface_, op, args);
    // Must precede Execute: it fixes the action for this call and, without an address set by the
    // user, may take action and address from the WSDL view.
    http_.BeforeExecute(iface_.soapActionPattern, op.name);
    std::string answer;
    http_.Execute(request, answer);
    // The arguments go in again so in-out pointers receive the records the answer sends back.
    return ReadResponse(op, answer, args);
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::TestDatabaseConfig(const std::string& ASessionID) {
    return Call(kTestDatabaseConfig, ASessionID);
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::SetDatabaseConfig(const std::string& NewConnectionString,
                                                             TTollmereDataSourceType NewDataSourceType,
                                                             const std::string& ASessionID) {
    return Call(kSetDatabaseConfig, NewConnectionString, NewDataSourceType, ASessionID);
}

bool THTTPRIO::AnAdminExists() { return Call(kAnAdminExists); }

std::unique_ptr<TTollmereUserRecords> THTTPRIO::GetAllAdministrators(const std::string& ASessionID) {
    return Call(kGetAllAdministrators, ASessionID);
}

std::unique_ptr<TLogInResult> THTTPRIO::GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                          const std::string& APassword) {
    return Call(kGetSessionIDLogIn, ATollmereUserName, APassword);
}

// The operation answers nothing, so no result is returned.
void THTTPRIO::TerminateSession(const std::string& ASessionID) { Call(kTerminateSession, ASessionID); }

bool THTTPRIO::RenewSession(const std::string& ASessionID) { return Call(kRenewSession, ASessionID); }

std::unique_ptr<TRecordResponse> THTTPRIO::AddTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                 const std::string& ASessionID) {
    return Call(kAddTollmereUserRecord, ATollmereUserRecord, ASessionID);
}

std::unique_ptr<TRecordResponse> THTTPRIO::EditTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                  const std::string& ASessionID) {
    return Call(kEditTollmereUserRecord, ATollmereUserRecord, ASessionID);
}

std::unique_ptr<TRecordResponse> THTTPRIO::DeleteTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                    const std::string& ASessionID) {
    return Call(kDeleteTollmereUserRecord, ATollmereUserRecord, ASessionID);
}

std::unique_ptr<TRecordResponse> THTTPRIO::GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                 const std::string& ASessionID,
                                                                 TTollmereUserRecord* ATollmereUserRecord) {
    // The last argument is a pointer because its parameter is sent back: the answer refills
    // *ATollmereUserRecord.
    return Call(kGetTollmereUserRecord, ATollmereUserID, ASessionID, ATollmereUserRecord);
}

bool THTTPRIO::PingService() { return Call(kPingService); }

}  // namespace varnholt::admin
