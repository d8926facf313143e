#include "http_rio.h"

#include "soap_client.h"

THTTPRIO::THTTPRIO() : iface_(RegisterTollmereClient()) {}

SoapValue THTTPRIO::Invoke(std::string_view operation, const std::vector<SoapValue>& args) {
    const OperationInfo& op = iface_.Operation(operation);
    std::string request = WriteRequest(iface_, op, args);
    http_.BeforeExecute(iface_.soapActionPattern, op.name);
    std::string answer;
    http_.Execute(request, answer);
    return ReadResponse(op, answer, args);
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::TestDatabaseConfig(const std::string& ASessionID) {
    return Invoke("TestDatabaseConfig", {ASessionID}).TakeRecord<TDatabaseConfig>();
}

std::unique_ptr<TDatabaseConfig> THTTPRIO::SetDatabaseConfig(const std::string& NewConnectionString,
                                                             TTollmereDataSourceType NewDataSourceType,
                                                             const std::string& ASessionID) {
    return Invoke("SetDatabaseConfig", {NewConnectionString, NewDataSourceType, ASessionID})
        .TakeRecord<TDatabaseConfig>();
}

bool THTTPRIO::AnAdminExists() { return Invoke("AnAdminExists", {}).Bool(); }

std::unique_ptr<TTollmereUserRecords> THTTPRIO::GetAllAdministrators(const std::string& ASessionID) {
    return Invoke("GetAllAdministrators", {ASessionID}).TakeRecord<TTollmereUserRecords>();
}

std::unique_ptr<TLogInResult> THTTPRIO::GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                          const std::string& APassword) {
    return Invoke("GetSessionIDLogIn", {ATollmereUserName, APassword}).TakeRecord<TLogInResult>();
}

void THTTPRIO::TerminateSession(const std::string& ASessionID) { Invoke("TerminateSession", {ASessionID}); }

bool THTTPRIO::RenewSession(const std::string& ASessionID) { return Invoke("RenewSession", {ASessionID}).Bool(); }

std::unique_ptr<TRecordResponse> THTTPRIO::AddTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                 const std::string& ASessionID) {
    return Invoke("AddTollmereUserRecord", {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::EditTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                  const std::string& ASessionID) {
    return Invoke("EditTollmereUserRecord", {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::DeleteTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                    const std::string& ASessionID) {
    return Invoke("DeleteTollmereUserRecord", {ATollmereUserRecord, ASessionID}).TakeRecord<TRecordResponse>();
}

std::unique_ptr<TRecordResponse> THTTPRIO::GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                 const std::string& ASessionID,
                                                                 TTollmereUserRecord* ATollmereUserRecord) {
    return Invoke("GetTollmereUserRecord", {ATollmereUserID, ASessionID, SoapValue::InOut(ATollmereUserRecord)})
        .TakeRecord<TRecordResponse>();
}

bool THTTPRIO::PingService() { return Invoke("PingService", {}).Bool(); }
