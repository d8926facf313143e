// ITollmereService as the service implements it: twelve operations in wire
// order, and their registration with the SOAP layer.
#pragma once

#include "invokable_registry.h"
#include "tollmere_records.h"

#include <memory>
#include <string>

namespace tollmere {

class ITollmereService {
public:
    virtual ~ITollmereService() = default;

    virtual std::unique_ptr<TDatabaseConfig> TestDatabaseConfig(const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TDatabaseConfig> SetDatabaseConfig(const std::string& NewConnectionString,
                                                               TTollmereDataSourceType NewDataSourceType,
                                                               const std::string& ASessionID) = 0;
    virtual bool AnAdminExists() = 0;
    virtual std::unique_ptr<TTollmereUserRecords> GetAllAdministrators(const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TLogInResult> GetSessionIDLogIn(const std::string& ATollmereUserName,
                                                            const std::string& APassword) = 0;
    virtual void TerminateSession(const std::string& ASessionID) = 0;
    virtual bool RenewSession(const std::string& ASessionID) = 0;
    // A null record is the request's missing record parameter.
    virtual std::unique_ptr<TRecordResponse> AddTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                                   const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TRecordResponse> EditTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                                    const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TRecordResponse> DeleteTollmereUserRecord(const TTollmereUserRecord* ATollmereUserRecord,
                                                                      const std::string& ASessionID) = 0;
    // Fills ATollmereUserRecord, which goes back to the caller after the result.
    virtual std::unique_ptr<TRecordResponse> GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                   const std::string& ASessionID,
                                                                   TTollmereUserRecord& ATollmereUserRecord) = 0;
    virtual bool PingService() = 0;
};

// Registers the types and the interface once per process; later calls answer
// the same registration.
const platform::soap::InterfaceInfo& RegisterTollmereInterface();

}  // namespace tollmere
