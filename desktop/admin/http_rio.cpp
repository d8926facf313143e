/*
 * Client for the service's SOAP interface. Each public method calls Invoke with its operation name
 * and its arguments packed as SoapValues, then converts the reply. Invoke looks the operation up
 * in the interface registered at construction, writes the request, sets the SOAP action on the
 * HTTP transport, sends it, and reads the answer against the same operation and argument list. The
 * constructor hands the twelve names from CallNames, the same constants the methods pass to
 * Invoke, to CheckTollmereOperationNames.
 */
#include "http_rio.h"

#include "soap_client.h"

using namespace tollmere::contract;
using namespace platform::soap;

namespace varnholt::admin {

namespace {

// Each method names its operation by one of these, so a name checked at start
// is the name it calls.
constexpr std::string_view kTestDatabaseConfig = "TestDatabaseConfig";
constexpr std::string_view kSetDatabaseConfig = "SetDatabaseConfig";
constexpr std::string_view kAnAdminExists = "AnAdminExists";
constexpr std::string_view kGetAllAdministrators = "GetAllAdministrators";
constexpr std::string_view kGetSessionIDLogIn = "GetSessionIDLogIn";
constexpr std::string_view kTerminateSession = "TerminateSession";
constexpr std::string_view kRenewSession = "RenewSession";
constexpr std::string_view kAddTollmereUserRecord = "AddTollmereUserRecord";
constexpr std::string_view kEditTollmereUserRecord = "EditTollmereUserRecord";
constexpr std::string_view kDeleteTollmereUserRecord = "DeleteTollmereUserRecord";
constexpr std::string_view kGetTollmereUserRecord = "GetTollmereUserRecord";
constexpr std::string_view kPingService = "PingService";

}  // namespace

// The array size must match the constant count, so a new operation needs a constant, an entry here
// and a larger size.
const std::array<std::string_view, 12>& THTTPRIO::CallNames() {
    // A function-local static array lives for the whole program, so the returned reference stays
    // valid.
    static constexpr std::array<std::string_view, 12> names = {
        kTestDatabaseConfig, kSetDatabaseConfig,     kAnAdminExists,          kGetAllAdministrators,
        kGetSessionIDLogIn,  kTerminateSession,      kRenewSession,           kAddTollmereUserRecord,
        kEditTollmereUserRecord, kDeleteTollmereUserRecord, kGetTollmereUserRecord, kPingService};
    return names;
}

// iface_ is set from RegisterTollmereClient before the body runs the name check against it.
THTTPRIO::THTTPRIO() : iface_(RegisterTollmereClient()) {
    CheckTollmereOperationNames(CallNames(), "THTTPRIO");
}

SoapValue THTTPRIO::Invoke(std::string_view name, const std::vector<SoapValue>& args) {
    const OperationInfo& op = iface_.Operation(name);
    std::string request = WriteRequest(iface_, op, args);
    // The transport gets the interface's SOAP action pattern and this operation's name before
    // Execute sends the request.
    http_.BeforeExecute(iface_.soapActionPattern, op.name);
    std::string answer;
    // The reply body lands in answer; ReadResponse also receives args, which carry the InOut
    // pointer that GetTollmereUserRecord passes.
    http_.Execute(request, answer);
    return ReadResponse(op, answer, args);
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::TestDatabaseConfig(const std::string& ASessionID) {
    return Invoke(kTestDatabaseConfig, {ASessionID}).TakeRecord<TDatabaseConfig>();
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::SetDatabaseConfig(const std::string& NewConnectionString,
                                                             TTollmereDataSourceType NewDataSourceType,
                                                             const std::string& ASessionID) {
    // Arguments go in the order of this method's parameters: connection string, data-source type,
    // session.
    return Invoke(kSetDatabaseConfig, {NewConnectionString, NewDataSourceType, ASessionID})
        .TakeRecord<TDatabaseConfig>();
}

// AnAdminExists and PingService send no arguments and no session.
bool THTTPRIO::AnAdminExists() { return Invoke(kAnAdminExists, {}).Bool(); }

std::unique_ptr<TTollmereUserRecords> THTTPRIO::GetAllAdministrators(const std::string& ASessionID) {
    return Invoke(kGetAllAdministrators, {ASessionID}).TakeRecord<TTollmereUserRecords>();
}

std::unique_ptr<TLogInResult> THTTPRIO::GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                          const std::string& APassword) {
    return Invoke(kGetSessionIDLogIn, {ATollmereUserName, APassword}).TakeRecord<TLogInResult>();
}

// The reply of TerminateSession is discarded.
void THTTPRIO::TerminateSession(const std::string& ASessionID) { Invoke(kTerminateSession, {ASessionID}); }

bool THTTPRIO::RenewSession(const std::string& ASessionID) { return Invoke(kRenewSession, {ASessionID}).Bool(); }

std::unique_ptr<TRecordResponse> THTTPRIO::AddTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                 const std::string& ASessionID) {
    return Invoke(kAddTollmereUserRecord, {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::EditTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                  const std::string& ASessionID) {
    return Invoke(kEditTollmereUserRecord, {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::DeleteTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                    const std::string& ASessionID) {
    return Invoke(kDeleteTollmereUserRecord, {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                 const std::string& ASessionID,
                                                                 TTollmereUserRecord* ATollmereUserRecord) {
    // The record pointer is wrapped by SoapValue::InOut and sent after the user ID and session.
    return Invoke(kGetTollmereUserRecord, {ATollmereUserID, ASessionID, SoapValue::InOut(ATollmereUserRecord)})
        .TakeRecord<TRecordResponse>();
}

bool THTTPRIO::PingService() { return Invoke(kPingService, {}).Bool(); }

}  // namespace varnholt::admin
