// The object that carries out one SOAP call of ITollmereService: made new for
// every call, it owns the call's data module and password hasher.
#pragma once

#include "dm_tollmere.h"
#include "haval.h"
#include "tollmere_service_intf.h"

#include <memory>
#include <string>

namespace tollmere {

class TTollmereServiceImpl : public ITollmereService {
public:
    TTollmereServiceImpl();
    ~TTollmereServiceImpl() override;

    // Makes the data module on first use; a failure holds nothing, so the next
    // call tries again.
    TTollmereDM& GetDM();
    std::string CreateSessionID();
    std::string HashPassword(const std::string& password);
    bool IsSessionValid(const std::string& sessionID);
    bool IsAdminSession(const std::string& sessionID);
    // The set-up rule: an unconfigured service, or one without administrators,
    // may be set up without a session.
    bool IsSetUpAllowed(const std::string& sessionID, std::string& message);

    std::unique_ptr<TDatabaseConfig> TestDatabaseConfig(const std::string& ASessionID) override;
    std::unique_ptr<TDatabaseConfig> SetDatabaseConfig(const std::string& NewConnectionString,
                                                       TTollmereDataSourceType NewDataSourceType,
                                                       const std::string& ASessionID) override;
    bool AnAdminExists() override;
    std::unique_ptr<TTollmereUserRecords> GetAllAdministrators(const std::string& ASessionID) override;
    std::unique_ptr<TLogInResult> GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                    const std::string& APassword) override;
    void TerminateSession(const std::string& ASessionID) override;
    bool RenewSession(const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> AddTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                           const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> EditTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                            const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> DeleteTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                              const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> GetTollmereUserRecord(int32_t ATollmereUserID, const std::string& ASessionID,
                                                           TTollmereUserRecord& ATollmereUserRecord) override;
    bool PingService() override;

private:
    // The administrator rule: true when the session is a live administrator's;
    // otherwise false with the refusal text in `message`.
    bool AllowAdministrator(const std::string& sessionID, std::string& message);
    bool IsLiveSessionIn(platform::db::TADODataSet& dataSet, const std::string& sessionID);
    bool ConfigFileExists();
    void ReopenUsers();
    std::unique_ptr<TRecordResponse> ChangeUserRecord(const TTollmereUserRecord* record, const std::string& sessionID,
                                                      bool deleting);
    bool StartSession(platform::db::TADODataSet& users, bool lastAttempt);
    std::string DeleteAccount(platform::db::TADODataSet& users);
    std::string EditAccount(platform::db::TADODataSet& users, const TTollmereUserRecord& record);

    platform::haval::TDCP_haval hasher_;
    std::unique_ptr<TTollmereDM> dm_;
};

// The end of a session that starts or is renewed at `now`: 30 minutes later.
platform::datetime::TDateTime SessionEnd(platform::datetime::TDateTime now);

}  // namespace tollmere
