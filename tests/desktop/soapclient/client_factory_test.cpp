/*
 * Tests the factory that builds the SOAP client for the service interface, and the registration
 * that describes that interface. Most tests call GetTollmereService and then reach the
 * THTTPReqResp transport inside the returned THTTPRIO through TransportOf. They then check what
 * the factory copied into that transport: the address, the proxy, the credentials and the default
 * credentials prompt. The remaining tests check the default values of the contract records, the
 * start-up check of operation names, and the registered interface with its namespace, SOAP action,
 * operations and types.
 */
#include <gtest/gtest.h>

#include "capture_server.h"
#include "exceptions.h"
#include "credentials_prompt.h"
#include "http_rio.h"
#include "scripted_prompt.h"
#include "tollmere_client_factory.h"

using namespace platform::soap;
using namespace platform::sysutils;
using namespace tollmere::contract;
using namespace varnholt::admin;

namespace {

// The port is read from this address, but tests that use it only inspect the transport, so no
// request is ever sent to it.
const std::string kAddress = "http://127.0.0.1:9/tollmere.dll/soap/ITollmereService";

// Throws a logic_error when the factory's object is not a THTTPRIO, so every cast below rests on
// this one check; the returned reference is only valid while the passed service pointer keeps the
// object alive.
THTTPReqResp& TransportOf(const std::shared_ptr<ITollmereService>& service) {
    auto* rio = dynamic_cast<THTTPRIO*>(service.get());
    if (!rio) throw std::logic_error("the factory made no THTTPRIO");
    return rio->HTTPWebNode();
}

TEST(ClientFactory, EmptyAddressIsRefusedBeforeAnythingIsMade) {
    try {
        // Proxy and authentication arguments are all filled in, so this message shows that the
        // empty address is checked before any of them is used.
        GetTollmereService("", true, true, "proxy", 8080, "u", "p");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Tollmere Web-Service URI not specified");
    }
}

TEST(ClientFactory, AddressesOtherThanHttpAndHttpsRaiseTheTransportError) {
    // The second address has no scheme at all, yet it is refused with the same wording as a wrong
    // scheme, the text the transport's SetURL raises.
    for (std::string address : {"ftp://127.0.0.1/tollmere.dll/soap/ITollmereService", "127.0.0.1/soap"}) {
        try {
            GetTollmereService(address, false, false, "", 0, "", "");
            ADD_FAILURE() << address << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid url '" + address + "' - only supports 'http' and 'https' schemes");
        }
    }
}

TEST(ClientFactory, HandsTheAddressToTheTransport) {
    auto service = GetTollmereService(kAddress, false, false, "", 0, "", "");
    ASSERT_TRUE(service);
    const THTTPReqResp& http = TransportOf(service);
    EXPECT_EQ(http.URL(), kAddress);
    EXPECT_EQ(http.Path(), "/tollmere.dll/soap/ITollmereService");
    // The port comes from the address itself, not from the default for the scheme.
    EXPECT_EQ(http.Port(), 9);
    EXPECT_FALSE(http.Connected());  // the factory contacts no server
}

TEST(ClientFactory, ProxySettingsCountOnlyWithTheirFlags) {
    struct Case {
        bool useProxy, useAuth;
        std::string host;
        int port;
        std::string user, password;
        std::string proxy, wantUser, wantPassword;
    } cases[] = {
        {false, false, "proxy.example", 3128, "u", "p", "", "", ""},
        {false, true, "proxy.example", 3128, "u", "p", "", "", ""},
        {true, false, "proxy.example", 3128, "u", "p", "proxy.example:3128", "", ""},
        {true, true, "proxy.example", 3128, "u", "p", "proxy.example:3128", "u", "p"},
        {true, false, "", 80, "u", "p", ":80", "", ""},
        {true, true, "127.0.0.1", 0, "", "secret", "127.0.0.1:0", "", "secret"},
    };
    for (const Case& c : cases) {
        // The trace reads like "11 proxy.example" for both flags set, so a failing case can be
        // told apart.
        SCOPED_TRACE(std::to_string(c.useProxy) + std::to_string(c.useAuth) + " " + c.host);
        auto service = GetTollmereService(kAddress, c.useProxy, c.useAuth, c.host, c.port, c.user, c.password);
        const THTTPReqResp& http = TransportOf(service);
        EXPECT_EQ(http.Proxy(), c.proxy);
        EXPECT_EQ(http.UserName(), c.wantUser);
        EXPECT_EQ(http.Password(), c.wantPassword);
    }
}

// The prompt set once at program start serves every client the factory makes.
TEST(ClientFactory, ClientsAskTheDefaultCredentialsPrompt) {
    // One challenge per case: a 401 from the server itself, or a 407 when the server is used as
    // the proxy.
    struct Case {
        const char* name;
        Reply challenge;
        bool throughProxy;
        ICredentialsPrompt::Kind kind;
        std::string user;  // handed to the prompt
    } cases[] = {
        {"server", Reply{401, "", {{"WWW-Authenticate", "Basic realm=\"Tollmere\""}}}, false,
         ICredentialsPrompt::Kind::Server, "u"},
        {"proxy", Reply{407, "", {{"Proxy-Authenticate", "Basic realm=\"gate\""}}}, true,
         ICredentialsPrompt::Kind::Proxy, "u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server;  // the origin or, through the proxy, the proxy itself
        server.Script({c.challenge});
        ScriptedPrompt prompt;  // cancels
        // The prompt is set before the factory runs and cleared right after it, yet the client
        // still asks it on the challenge, so the factory must store the pointer in the transport
        // when it builds it.
        SetDefaultCredentialsPrompt(&prompt);
        auto service = GetTollmereService(server.Url("/tollmere.dll/soap/ITollmereService"), c.throughProxy, true,
                                          "127.0.0.1", server.Port(), "u", "p");
        SetDefaultCredentialsPrompt(nullptr);
        // Without a proxy the factory puts no user or password into the transport, as the cases
        // above show, so they are set by hand here; the prompt must then be handed "u" and "p" as
        // the current values.
        if (!c.throughProxy) {
            TransportOf(service).SetUsername("u");
            TransportOf(service).SetPassword("p");
        }
        // A ScriptedPrompt with no script cancels, and that cancel surfaces as EAbort rather than
        // as a transport error.
        EXPECT_THROW(service->PingService(), EAbort);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].kind, c.kind);
        EXPECT_EQ(prompt.asked[0].user, c.user);
        EXPECT_EQ(prompt.asked[0].password, "p");
    }
    // Once the default is cleared, a new transport starts with no prompt, so the default set above
    // does not leak into later tests.
    EXPECT_EQ(THTTPReqResp().CredentialsPrompt, nullptr);
}

TEST(ClientRecords, NewRecordsHoldTheClientDefaults) {
    TRecordResponse response;
    EXPECT_FALSE(response.Success);
    EXPECT_EQ(response.PrimaryKeyValue, 0);
    EXPECT_EQ(response.ErrorMessage, "");
    TDatabaseConfig config;
    EXPECT_FALSE(config.Success);
    EXPECT_EQ(config.DBDataSourceType, zkdstUNKNOWN);
    EXPECT_FALSE(config.ConfigFileExists);
    TTollmereUserRecord user;
    EXPECT_EQ(user.TollmereUserID, 0);
    EXPECT_FALSE(user.IsAdministrator);
    EXPECT_FALSE(user.Deleted);
    TTollmereUserRecords list;
    EXPECT_EQ(list.NumRecords, 0);
    EXPECT_TRUE(list.TollmereUserRecordArray.empty());
    TLogInResult login;
    EXPECT_EQ(login.SessionID, "");
    EXPECT_EQ(login.TollmereUserID, 0);
}

// The check Varnholt's start-up runs before it registers anything: a contract
// whose name THTTPRIO does not call stops it, naming the operation.
TEST(ClientRegistration, AContractTheClientDoesNotMatchFailsItsCheck) {
    // Index 11 is the last of the twelve operations, PingService in the registered order checked
    // below.
    std::array<TollmereOperation, 12> contract = kTollmereOperations;
    contract[11].name = "PingServise";
    try {
        CheckTollmereClient(contract);
        ADD_FAILURE() << "a misspelt contract passed the client's check";
    } catch (const std::logic_error& e) {
        // The message names the client's spelling of the operation, not the contract's misspelt
        // one.
        EXPECT_STREQ(e.what(), "THTTPRIO names the operation \"PingService\", which ITollmereService does not declare");
    }
    // The unchanged contract passes, which shows the failure above comes from that one name alone.
    EXPECT_NO_THROW(CheckTollmereClient(kTollmereOperations));
}

TEST(ClientRegistration, NamesTheInterfaceActionAndTypes) {
    const InterfaceInfo& iface = RegisterTollmereClient();
    // Both calls return the same object, so the registration is built only once however often it
    // is asked for.
    EXPECT_EQ(&iface, &RegisterTollmereClient());  // made once
    EXPECT_EQ(iface.name, "ITollmereService");
    EXPECT_EQ(iface.ns, "urn:TollmereService-ITollmereService");
    // The action is the namespace, a hash sign and the operation name.
    EXPECT_EQ(iface.SoapAction("PingService"), "urn:TollmereService-ITollmereService#PingService");
    std::vector<std::string> ops;
    for (const OperationInfo& op : iface.operations) ops.push_back(op.name);
    EXPECT_EQ(ops, (std::vector<std::string>{"TestDatabaseConfig", "SetDatabaseConfig", "AnAdminExists",
                                             "GetAllAdministrators", "GetSessionIDLogIn", "TerminateSession",
                                             "RenewSession", "AddTollmereUserRecord", "EditTollmereUserRecord",
                                             "DeleteTollmereUserRecord", "GetTollmereUserRecord", "PingService"}));
    std::vector<std::string> types;
    // Enums, then records, then arrays are collected, so the expected list follows that grouping
    // and, within each group, the order of registration.
    for (const EnumInfo* e : Types().Enums()) types.push_back(e->ns + " " + e->name);
    for (const RecordInfo* r : Types().Records()) types.push_back(r->ns + " " + r->name);
    for (const ArrayInfo* a : Types().Arrays()) types.push_back(a->ns + " " + a->name);
    EXPECT_EQ(types, (std::vector<std::string>{
                         "urn:TollmereService TTollmereDataSourceType", "urn:TollmereService TDatabaseConfig",
                         "urn:TollmereService TTollmereUserRecord", "urn:TollmereService TTollmereUserRecords",
                         "urn:TollmereService TLogInResult", "urn:TollmereService TRecordResponse",
                         "urn:TollmereService TTollmereUserRecordArray"}));
}

}  // namespace
