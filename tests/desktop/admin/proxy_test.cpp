/*
 * Runs SOAP calls through a local tinyproxy that expects user/pass, with a scripted credentials
 * prompt. The tests check when the transport asks for credentials, which kind of refusal it
 * reports, and that proxy credentials never reach the server. Each test prepares a THTTPReqResp
 * against a plain or TLS capture server, then inspects the prompt's record and the requests the
 * server received. A cancelled prompt ends the call with EAbort before anything reaches the
 * server.
 */
#include <gtest/gtest.h>

#include <memory>

#include "capture_server.h"
#include "client_errors.h"
#include "http_req_resp.h"
#include "scripted_prompt.h"
#include "test_certs.h"
#include "tinyproxy_runner.h"

namespace {

const std::string kEnvelope = "<Envelope>ping</Envelope>";
using Answer = std::optional<std::pair<std::string, std::string>>;

class ProxyTest : public ::testing::Test {
protected:
    // Fixture members are made anew for each test, so each test gets its own proxy and an empty
    // prompt record.
    TinyproxyRunner proxy{"user", "pass"};
    ScriptedPrompt prompt;

    void Prepare(THTTPReqResp& http, const std::string& url, const std::string& user,
                 const std::string& password) {
        http.SetURL(url);
        http.SetProxy(proxy.Address());
        http.SetUsername(user);
        http.SetPassword(password);
        http.SetSOAPAction("urn:TollmereService-ITollmereService#PingService");
        // The prompt is given by pointer; as a fixture member it outlives every call in the test.
        http.CredentialsPrompt = &prompt;
    }
};

TEST_F(ProxyTest, RightCredentialsPassWithoutAsking) {
    CaptureServer server;
    server.Script({Reply{200, "<ok/>", {}}});
    THTTPReqResp http;
    Prepare(http, server.Url(), "user", "pass");
    std::string response;
    http.Execute(kEnvelope, response);
    // Two calls on the same transport show the prompt stays unused; the expectation below shows
    // that both replies land in the same string, giving "<ok/><ok/>".
    http.Execute(kEnvelope, response);
    EXPECT_EQ(response, "<ok/><ok/>");
    EXPECT_TRUE(prompt.asked.empty());
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, kEnvelope);
    EXPECT_EQ(requests[0].Header("SOAPAction"),
              "\"urn:TollmereService-ITollmereService#PingService\"");
    // The proxy consumes its own credentials.
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "<absent>");
}

struct RefusedCase {
    const char* name;
    bool https;
    std::string user, password;
    Answer answer;  // nullopt: the operator cancels
};

// The proxy answers a request without credentials with 407. Wrong ones it
// answers with 401 (tinyproxy 1.11), which over plain HTTP cannot be told from
// the server's own; inside CONNECT only the proxy can have answered.
TEST_F(ProxyTest, RefusedCredentialsAskThePromptAndResend) {
    TestCerts certs;
    // One certificate and authority serve every case, and CAFile is set for the plain cases too.
    TestCerts::KeyAndCert cert = certs.Server("IP:127.0.0.1");
    const std::vector<RefusedCase> cases = {
        {"none, cancelled", false, "", "", std::nullopt},
        {"none, then right", false, "", "", std::make_pair("user", "pass")},
        {"https, none, cancelled", true, "", "", std::nullopt},
        {"https, wrong, cancelled", true, "user", "wrong", std::nullopt},
        {"https, wrong, then right", true, "user", "wrong", std::make_pair("user", "pass")},
        {"https, none, then right", true, "", "", std::make_pair("user", "pass")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = c.https ? std::make_unique<CaptureServer>(cert.keyPem, cert.certPem)
                              : std::make_unique<CaptureServer>();
        server->Script({Reply{200, "<ok/>", {}}});
        THTTPReqResp http;
        Prepare(http, server->Url(), c.user, c.password);
        http.CAFile = certs.CAFile();
        // The prompt is reset for each case, so asked and script hold only this case's record.
        prompt = ScriptedPrompt();
        prompt.script = {c.answer};
        std::string response;
        // Cancelled cases expect EAbort and no request at the server; answered cases expect the
        // transport to keep the new credentials.
        if (!c.answer) {
            EXPECT_THROW(http.Execute(kEnvelope, response), EAbort);
            EXPECT_FALSE(http.Connected());
            EXPECT_TRUE(server->Requests().empty());
        } else {
            http.Execute(kEnvelope, response);
            EXPECT_EQ(response, "<ok/>");
            EXPECT_EQ(http.UserName(), "user");
            EXPECT_EQ(http.Password(), "pass");
            ASSERT_EQ(server->Requests().size(), 1u);
            EXPECT_EQ(server->Requests()[0].body, kEnvelope);
        }
        // Either way the prompt is asked exactly once, for the proxy, with the user first
        // configured: "user" in the wrong-password cases and empty in the no-credentials cases.
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Proxy);
        EXPECT_EQ(prompt.asked[0].user, c.user);
        EXPECT_FALSE(prompt.asked[0].realmOrUrl.empty());
    }
}

// Over plain HTTP the proxy's 401 for wrong credentials looks like the server's own, so the prompt
// is asked for Kind::Server; with nothing scripted the call ends in EAbort.
TEST_F(ProxyTest, PlainHttpWithWrongCredentialsIsAskedAsTheServersRefusal) {
    CaptureServer server;
    THTTPReqResp http;
    Prepare(http, server.Url(), "user", "wrong");
    std::string response;
    EXPECT_THROW(http.Execute(kEnvelope, response), EAbort);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Server);
    EXPECT_FALSE(http.Connected());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProxyTest, HttpsTunnelKeepsProxyCredentialsFromTheServer) {
    TestCerts certs;
    TestCerts::KeyAndCert cert = certs.Server("IP:127.0.0.1");
    CaptureServer server(cert.keyPem, cert.certPem);
    server.Script({Reply{200, "<ok/>", {}}});
    THTTPReqResp http;
    Prepare(http, server.Url(), "", "");
    http.CAFile = certs.CAFile();
    // Only one answer is scripted, so the second call below must succeed on the credentials kept
    // from the first prompt.
    prompt.script = {std::make_pair("user", "pass")};
    std::string response;
    http.Execute(kEnvelope, response);
    EXPECT_EQ(response, "<ok/>");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Proxy);
    http.Execute(kEnvelope, response);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both requests, carried inside the CONNECT tunnel, reach the server without a proxy
    // authorization header.
    for (const auto& r : requests) {
        EXPECT_EQ(r.body, kEnvelope);
        EXPECT_EQ(r.Header("Proxy-Authorization"), "<absent>");
    }
}

}  // namespace
