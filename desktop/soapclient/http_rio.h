// THTTPRIO: the remote ITollmereService. Writes each call through the SOAP
// layer, posts it with its own THTTPReqResp and reads the answer back.
#pragma once

#include "http_req_resp.h"
#include "soap_values.h"
#include "tollmere_client_intf.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace varnholt::admin {

class THTTPRIO : public ITollmereService {
public:
    // Uses the client registrations, made here when the program's start-up has
    // not made them yet.
    THTTPRIO();
    THTTPRIO(const THTTPRIO&) = delete;
    THTTPRIO& operator=(const THTTPRIO&) = delete;

    // Hands the address to the transport, which refuses all but http and https.
    void SetURL(const std::string& address) { http_.SetURL(address); }
    const std::string& URL() const { return http_.URL(); }
    // The transport, owned and destroyed with this object.
    THTTPReqResp& HTTPWebNode() { return http_; }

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
    std::unique_ptr<TRecordResponse> AddTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                           const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> EditTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                            const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> DeleteTollmereUserRecord(const TTollmereUserRecord& ATollmereUserRecord,
                                                              const std::string& ASessionID) override;
    std::unique_ptr<TRecordResponse> GetTollmereUserRecord(int32_t ATollmereUserID, const std::string& ASessionID,
                                                           TTollmereUserRecord* ATollmereUserRecord) override;
    bool PingService() override;

    // The wire names of the operations this object calls, in the interface's order.
    static const std::array<std::string_view, 12>& CallNames();

private:
    // One round trip of `op` with the arguments in the contract's order and types,
    // answered as the methods above answer. Other arguments do not compile.
    template <class Result, class... Params, class... Args>
    tollmere::contract::TollmereAnswer<Result, TRecordResponse> Call(
        const tollmere::contract::WireOperation<Result, Params...>& op, const Args&... args);
    // One round trip of the operation `name`; faults raise ERemotableException with the faultstring.
    platform::soap::SoapValue Invoke(std::string_view name, const std::vector<platform::soap::SoapValue>& args);

    const platform::soap::InterfaceInfo& iface_;
    THTTPReqResp http_;
};

// Throws std::logic_error, naming the operation, unless THTTPRIO calls each
// operation of `contract` once and no other.
void CheckTollmereClient(std::span<const tollmere::contract::TollmereOperation> contract);

}  // namespace varnholt::admin
