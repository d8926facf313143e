// ITollmereService as the desktop program calls it: twelve operations in wire
// order, and the registrations that let the SOAP layer write and read them.
#pragma once

#include "invokable_registry.h"
#include "tollmere_client_records.h"

#include <memory>
#include <string>

namespace varnholt::admin {

// Answers belong to the caller; records passed in stay the caller's.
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
    virtual std::unique_ptr<TRecordResponse> AddTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                   const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TRecordResponse> EditTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                    const std::string& ASessionID) = 0;
    virtual std::unique_ptr<TRecordResponse> DeleteTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                                      const std::string& ASessionID) = 0;
    // The account sent back is read into *ATollmereUserRecord (null is sent as xsi:nil).
    virtual std::unique_ptr<TRecordResponse> GetTollmereUserRecord(int32_t ATollmereUserID,
                                                                   const std::string& ASessionID,
                                                                   TTollmereUserRecord* ATollmereUserRecord) = 0;
    virtual bool PingService() = 0;
};

// The client's registrations: the interface with its namespace and SOAPAction
// pattern, then the seven types, then the operations that refer to them. Made
// on the first call, which the program's start-up makes before any window;
// later calls answer the same registration. Runs CheckTollmereClient against
// the contract first, so a client that does not match it stops the program.
const platform::soap::InterfaceInfo& RegisterTollmereClient();

}  // namespace varnholt::admin
