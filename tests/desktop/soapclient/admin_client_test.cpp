/*
 * Drives the SOAP administration client against a running Tollmere service, mostly over the real
 * connect road: configuring the database, creating the first administrator, logging in, managing
 * accounts and ending sessions. Most tests start from LiveService::Fresh() and reach it through
 * Direct, a client with no proxy. ConfigureAndLogIn is the shared first step and returns the
 * session the later calls need. The other tests cover server faults, an unreachable address, an
 * authenticating proxy and HTTPS certificate checking.
 */
#include <gtest/gtest.h>

#include <regex>

#include "exceptions.h"
#include "file_text.h"
#include "http_rio.h"
#include "live_service.h"
#include "soap_fault.h"
#include "test_certs.h"
#include "tinyproxy_runner.h"
#include "tollmere_client_factory.h"

using namespace platform::soap; using namespace platform::sysutils; using namespace varnholt::admin;

namespace {

TTollmereUserRecord Account(const std::string& name, bool admin, const std::string& password) {
    TTollmereUserRecord r;
    r.TollmereUserName = name;
    r.IsAdministrator = admin;
    r.Password = password;
    r.PrimaryEMail = name + "@example.org";
    return r;
}

// The flags and proxy fields take the same positions as in the proxy test below: proxy off, no
// authentication, no host, port 0 and no credentials.
std::shared_ptr<ITollmereService> Direct(const LiveService& live) {
    return GetTollmereService(live.Address(), false, false, "", 0, "", "");
}

// The connect road of a fresh service: configure, first administrator, log-in,
// list. Returns the session.
std::string ConfigureAndLogIn(ITollmereService& service) {
    // The order matters. The configuration is tested and set, and the first administrator is
    // added, all with an empty session, because no one can log in yet.
    EXPECT_TRUE(service.PingService());
    auto tested = service.TestDatabaseConfig("");
    EXPECT_FALSE(tested->ConfigFileExists);
    auto config = service.SetDatabaseConfig(kTollmereConnStr, zkdstAccess, "");
    EXPECT_TRUE(config->Success) << config->ErrorMessage;
    EXPECT_TRUE(config->ConfigFileExists);
    EXPECT_FALSE(service.AnAdminExists());

    auto added = service.AddTollmereUserRecord(Account("root", true, "s3cret"), "");
    EXPECT_TRUE(added->Success) << added->ErrorMessage;
    EXPECT_GT(added->PrimaryKeyValue, 0);
    EXPECT_TRUE(service.AnAdminExists());

    auto login = service.GetSessionIDLogIn("root", "s3cret");
    EXPECT_TRUE(login->Success);
    EXPECT_TRUE(login->IsAdmin);
    EXPECT_EQ(login->TollmereUserID, added->PrimaryKeyValue);
    // The session ID must be an uppercase GUID in braces: 8-4-4-4-12 hex digits.
    EXPECT_TRUE(std::regex_match(login->SessionID, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")))
        << login->SessionID;

    auto admins = service.GetAllAdministrators(login->SessionID);
    EXPECT_TRUE(admins->Success) << admins->ErrorMessage;
    EXPECT_EQ(admins->NumRecords, 1);
    // The guard reports a wrong count instead of indexing past the end of the array.
    if (admins->TollmereUserRecordArray.size() == 1) {
        const TTollmereUserRecord& root = *admins->TollmereUserRecordArray[0];
        EXPECT_EQ(root.TollmereUserName, "root");
        EXPECT_EQ(root.TollmereUserID, added->PrimaryKeyValue);
        // A listed record carries the password hash but never the plain password.
        EXPECT_FALSE(root.PasswordHash.empty());
        EXPECT_EQ(root.Password, "");
    } else {
        ADD_FAILURE() << admins->TollmereUserRecordArray.size() << " administrators";
    }
    return login->SessionID;
}

TEST(AdminClient, ConfiguresAFreshServiceAndLogsInTheFirstAdministrator) {
    LiveService& live = LiveService::Fresh();
    auto service = Direct(live);
    std::string session = ConfigureAndLogIn(*service);

    auto tested = service->TestDatabaseConfig(session);
    EXPECT_TRUE(tested->Success) << tested->ErrorMessage;
    EXPECT_TRUE(tested->ConfigFileExists);
    EXPECT_EQ(tested->DBDataSourceType, zkdstAccess);
    // Passes when the connection string contains the path of the service's database file.
    EXPECT_EQ(tested->ConnectionString.find(live.Path("Tollmere.mdb")) == std::string::npos, false)
        << tested->ConnectionString;

    auto wrong = service->GetSessionIDLogIn("root", "wrong");
    EXPECT_FALSE(wrong->Success);
    EXPECT_EQ(wrong->SessionID, "");
}

TEST(AdminClient, ManagesAnotherAccountAndFillsTheCallersRecord) {
    LiveService& live = LiveService::Fresh();
    auto service = Direct(live);
    std::string session = ConfigureAndLogIn(*service);

    TTollmereUserRecord clerk = Account("clerk", false, "pw1");
    auto added = service->AddTollmereUserRecord(clerk, session);
    ASSERT_TRUE(added->Success) << added->ErrorMessage;
    const int id = added->PrimaryKeyValue;
    // Adding does not write the new key back into the caller's record.
    EXPECT_EQ(clerk.TollmereUserID, 0);  // the record passed in is not changed

    clerk.TollmereUserID = id;
    clerk.IsAdministrator = true;
    clerk.PrimaryEMail = "clerk@example.net";
    auto edited = service->EditTollmereUserRecord(clerk, session);
    EXPECT_TRUE(edited->Success) << edited->ErrorMessage;
    // On an edit the result's key is left at -1.
    EXPECT_EQ(edited->PrimaryKeyValue, -1);  // the server left it unset
    // There are now two administrators, because the edit promoted the clerk.
    EXPECT_EQ(service->GetAllAdministrators(session)->NumRecords, 2);

    // Stale values are placed in the record first, so that each field checked below must have been
    // overwritten by the fetch.
    TTollmereUserRecord fetched;
    fetched.TollmereUserName = "stale";
    fetched.Password = "stale";
    auto got = service->GetTollmereUserRecord(id, session, &fetched);
    EXPECT_TRUE(got->Success) << got->ErrorMessage;
    EXPECT_EQ(got->PrimaryKeyValue, id);
    EXPECT_EQ(fetched.TollmereUserID, id);
    EXPECT_EQ(fetched.TollmereUserName, "clerk");
    EXPECT_EQ(fetched.PrimaryEMail, "clerk@example.net");
    EXPECT_TRUE(fetched.IsAdministrator);
    EXPECT_FALSE(fetched.PasswordHash.empty());
    EXPECT_FALSE(fetched.Deleted);

    auto deleted = service->DeleteTollmereUserRecord(clerk, session);
    EXPECT_TRUE(deleted->Success) << deleted->ErrorMessage;
    // A removed account is no longer found, and the caller's record keeps what it held.
    auto gone = service->GetTollmereUserRecord(id, session, &fetched);
    EXPECT_FALSE(gone->Success);
    EXPECT_EQ(fetched.TollmereUserName, "clerk");
    EXPECT_EQ(service->GetAllAdministrators(session)->NumRecords, 1);
    // An unknown ID fails even when no record is passed in to fill.
    EXPECT_FALSE(service->GetTollmereUserRecord(id + 100, session, nullptr)->Success);
}

TEST(AdminClient, RenewedSessionsLastUntilTerminated) {
    LiveService& live = LiveService::Fresh();
    auto service = Direct(live);
    std::string session = ConfigureAndLogIn(*service);

    EXPECT_TRUE(service->RenewSession(session));
    // A session ID the service never issued cannot be renewed.
    EXPECT_FALSE(service->RenewSession("{00000000-0000-0000-0000-000000000000}"));
    service->TerminateSession(session);
    EXPECT_FALSE(service->RenewSession(session));
    auto refused = service->GetAllAdministrators(session);
    EXPECT_FALSE(refused->Success);
    EXPECT_EQ(refused->ErrorMessage, "SessionID invalid");
    EXPECT_TRUE(refused->TollmereUserRecordArray.empty());
}

TEST(AdminClient, AFaultIsRaisedWithItsTextAndTheServiceGoesOn) {
    LiveService& live = LiveService::Fresh();
    // An unrecognised data-source type in the service's configuration file makes the server answer
    // with a SOAP fault. The client raises it with the fault text and code, and a later ping still
    // succeeds.
    WriteText(live.Path("tollmerecfg.ini"), "DSType=9\r\n");
    auto service = Direct(live);
    try {
        service->AnAdminExists();
        FAIL() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_STREQ(e.what(), "Unknown FDBDataSourceType");
        EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Server");
    }
    EXPECT_TRUE(service->PingService());
}

TEST(AdminClient, AnUnreachableServerRaisesTheTransportError) {
    // The scope ends the service, so the address it leaves behind has nothing serving it.
    std::string address;
    {
        LiveService live;
        address = live.Address();
    }
    auto service = GetTollmereService(address, false, false, "", 0, "", "");
    try {
        service->PingService();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The transport error names the URL and is followed by the SOAP action.
        EXPECT_NE(std::string(e.what()).find(" - URL:" + address + " - SOAPAction:"), std::string::npos) << e.what();
    }
}

int PortOf(const std::string& hostAndPort) { return std::stoi(hostAndPort.substr(hostAndPort.rfind(':') + 1)); }

TEST(AdminClient, WorksThroughAnAuthenticatingProxy) {
    TinyproxyRunner proxy("proxyuser", "proxypass");
    LiveService& live = LiveService::Fresh();
    auto service = GetTollmereService(live.Address(), true, true, "127.0.0.1", PortOf(proxy.Address()),
                                      "proxyuser", "proxypass");
    ConfigureAndLogIn(*service);

    // Without authentication the credentials stay unused and the proxy refuses
    // the call (with a 407, or by closing before it has read the body).
    auto anonymous = GetTollmereService(live.Address(), true, false, "127.0.0.1", PortOf(proxy.Address()),
                                        "proxyuser", "proxypass");
    // With authentication off, the proxy refuses the call and the client throws.
    EXPECT_THROW(anonymous->PingService(), Exception);
}

TEST(AdminClient, HttpsVerifiesTheServerCertificate) {
    TestCerts certs;
    TestCerts::KeyAndCert server = certs.Server("IP:127.0.0.1,DNS:localhost");
    TempFolder tls;
    WriteText(tls.Path("key.pem"), server.keyPem);
    WriteText(tls.Path("cert.pem"), server.certPem);
    LiveService live(tls.Path("key.pem"), tls.Path("cert.pem"));
    ASSERT_EQ(live.Address().rfind("https://", 0), 0u);

    auto service = Direct(live);
    try {
        service->PingService();
        FAIL() << "an unknown authority was accepted";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(" - URL:" + live.Address()), std::string::npos) << e.what();
    }
    // Once the test CA file is set on the client's web node, the same service is accepted;
    // dynamic_cast throws if the client is not a THTTPRIO.
    dynamic_cast<THTTPRIO&>(*service).HTTPWebNode().CAFile = certs.CAFile();
    EXPECT_TRUE(service->PingService());
    EXPECT_FALSE(service->AnAdminExists());
}

}  // namespace
