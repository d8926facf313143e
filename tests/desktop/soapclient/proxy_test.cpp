/*
 * Tests how THTTPReqResp talks through an HTTP proxy. The ProxyTest cases run a tinyproxy that
 * demands the credentials "user"/"pass", and a ScriptedPrompt that records every question. They
 * check four things: right credentials pass without asking; refused ones ask once and then resend
 * or abort; wrong ones over plain HTTP are asked as the server's refusal; and an HTTPS tunnel
 * keeps Proxy-Authorization away from the origin. The ProxyCapture cases put a CaptureServer in
 * the proxy's place, so they can see the raw headers, their order, which credentials each request
 * carried, and how the bypass list is chosen. Prepare must run before Execute in every fixture
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "capture_server.h"
#include "exceptions.h"
#include "http_req_resp.h"
#include "scripted_prompt.h"
#include "test_certs.h"
#include "tinyproxy_runner.h"
#include "wsdl_view.h"

using namespace platform::sysutils;
using namespace varnholt::admin;

namespace {

// The body sent in every test, so comparing the captured body with it shows the envelope reached
// the origin unchanged.
const std::string kEnvelope = "<Envelope>ping</Envelope>";
using Answer = std::optional<std::pair<std::string, std::string>>;

// Each test gets a fresh proxy and prompt, so questions and credentials never carry over between
// tests.
class ProxyTest : public ::testing::Test {
protected:
    TinyproxyRunner proxy{"user", "pass"};
    ScriptedPrompt prompt;

    // Routes http through the fixture's proxy with the given credentials. The SOAPAction set here
    // reaches the origin wrapped in double quotes.
    void Prepare(THTTPReqResp& http, const std::string& url, const std::string& user,
                 const std::string& password) {
        http.SetURL(url);
        http.SetProxy(proxy.Address());
        http.SetUsername(user);
        http.SetPassword(password);
        http.SetSOAPAction("urn:TollmereService-ITollmereService#PingService");
        // With an empty script the prompt records the question and then cancels, because
        // asked.size() exceeds script.size().
        http.CredentialsPrompt = &prompt;
    }
};

// The one scripted reply answers both requests, and Execute appends to response, which is why the
// two replies show up concatenated.
TEST_F(ProxyTest, RightCredentialsPassWithoutAsking) {
    CaptureServer server;
    server.Script({Reply{200, "<ok/>", {}}});
    THTTPReqResp http;
    Prepare(http, server.Url(), "user", "pass");
    std::string response;
    http.Execute(kEnvelope, response);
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

// One row of the refusal table. The https flag picks a TLS origin, and answer is the single
// scripted reply to the prompt.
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
        // The fixture's prompt is shared by every loop pass, so it is reset here and asked counts
        // only this case.
        prompt = ScriptedPrompt();
        prompt.script = {c.answer};
        std::string response;
        // A cancelled prompt aborts with EAbort before anything reaches the origin, and leaves
        // http disconnected.
        if (!c.answer) {
            EXPECT_THROW(http.Execute(kEnvelope, response), EAbort);
            EXPECT_FALSE(http.Connected());
            EXPECT_TRUE(server->Requests().empty());
        } else {
            http.Execute(kEnvelope, response);
            EXPECT_EQ(response, "<ok/>");
            // What was entered serves this connection; the published values stay.
            EXPECT_EQ(http.UserName(), c.user);
            EXPECT_EQ(http.Password(), c.password);
            ASSERT_EQ(server->Requests().size(), 1u);
            EXPECT_EQ(server->Requests()[0].body, kEnvelope);
        }
        // In every case the proxy is asked about exactly once. The prompt receives the user name
        // as it was configured, and a non-empty realm or URL.
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Proxy);
        EXPECT_EQ(prompt.asked[0].user, c.user);
        EXPECT_FALSE(prompt.asked[0].realmOrUrl.empty());
    }
}

// No script means the prompt cancels. Over plain HTTP the 401 that follows wrong credentials is
// asked as Kind::Server, and the abort sends nothing to the origin.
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

// The origin sees neither request carry Proxy-Authorization, so the credentials from the prompt go
// only to the proxy in the CONNECT step.
TEST_F(ProxyTest, HttpsTunnelKeepsProxyCredentialsFromTheServer) {
    TestCerts certs;
    TestCerts::KeyAndCert cert = certs.Server("IP:127.0.0.1");
    CaptureServer server(cert.keyPem, cert.certPem);
    server.Script({Reply{200, "<ok/>", {}}});
    THTTPReqResp http;
    Prepare(http, server.Url(), "", "");
    http.CAFile = certs.CAFile();
    prompt.script = {std::make_pair("user", "pass")};
    std::string response;
    http.Execute(kEnvelope, response);
    EXPECT_EQ(response, "<ok/>");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Proxy);
    // A second Execute on the same tunnel, which must also reach the origin without that header.
    http.Execute(kEnvelope, response);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.body, kEnvelope);
        EXPECT_EQ(r.Header("Proxy-Authorization"), "<absent>");
    }
}

// A capturing server standing in as the proxy shows each header line exactly
// as the proxy receives it; tinyproxy would strip the proxy's own header.
std::vector<std::string> ProxyAuthLines(const CapturedRequest& r) {
    // Both spellings are gathered, so a doubled header would show up as two entries and fail the
    // comparisons against one-element vectors.
    std::vector<std::string> values;
    for (const auto& [name, value] : r.headers)
        if (name == "Proxy-Authorization" || name == "proxy-authorization") values.push_back(value);
    return values;
}

// Keeps only these three names, in the order they were received, so other headers cannot change
// the result.
std::vector<std::string> OrderOf(const CapturedRequest& r) {
    std::vector<std::string> order;
    for (const auto& name : r.HeaderNames())
        if (name == "SOAPAction" || name == "Proxy-Authorization" || name == "Content-Type")
            order.push_back(name);
    return order;
}

// The origin is never contacted; the capturing proxy answers. Because of that, each request's path
// is this absolute URL.
const std::string kOrigin = "http://127.0.0.1:9/tollmere.dll/soap/ITollmereService";

// POST via Execute and GET via Get must each carry exactly one Proxy-Authorization line built from
// the credentials set on http.
TEST(ProxyCapture, PlainHttpCarriesOneProxyHeaderOnPostAndGet) {
    CaptureServer proxy;
    proxy.Script({Reply{200, "<ok/>", {}}});
    THTTPReqResp http;
    http.SetURL(kOrigin);
    http.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
    http.SetUsername("user");
    http.SetPassword("pass");
    http.SetSOAPAction("urn:a#Ping");
    std::string response;
    http.Execute(kEnvelope, response);
    http.Get(response);
    EXPECT_EQ(response, "<ok/><ok/>");
    auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        SCOPED_TRACE(r.method);
        EXPECT_EQ(r.path, kOrigin);
        EXPECT_EQ(ProxyAuthLines(r), std::vector<std::string>{"Basic dXNlcjpwYXNz"});
    }
    // Header order is checked only on the POST: SOAPAction, then Proxy-Authorization, then
    // Content-Type.
    EXPECT_EQ(OrderOf(requests[0]),
              (std::vector<std::string>{"SOAPAction", "Proxy-Authorization", "Content-Type"}));
}

// Credentials entered at the prompt serve the resend and the rest of that
// connection; the published ones stay, and a new connection starts from them.
TEST(ProxyCapture, PromptAnswerServesTheConnectionOnly) {
    CaptureServer proxy;
    // The first request gets a 407 with realm "gate", and every later one gets 200.
    Reply challenge{407, "", {{"Proxy-Authenticate", "Basic realm=\"gate\""}}};
    proxy.Script({challenge, Reply{200, "<ok/>", {}}});
    ScriptedPrompt prompt;
    prompt.script = {std::make_pair("other", "word")};
    // The view is attached so the test can show that the published credentials also stay unchanged
    // in TWSDLView.
    TWSDLView view;
    THTTPReqResp http;
    http.SetWSDLView(&view);
    http.SetURL(kOrigin);
    http.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
    http.SetUsername("user");
    http.SetPassword("pass");
    http.CredentialsPrompt = &prompt;
    std::string response;
    http.Execute(kEnvelope, response);
    http.Execute(kEnvelope, response);
    EXPECT_EQ(response, "<ok/><ok/>");
    // The prompt is handed the realm from Proxy-Authenticate and the published user and password
    // to edit.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Proxy);
    EXPECT_EQ(prompt.asked[0].realmOrUrl, "gate");
    EXPECT_EQ(prompt.asked[0].user, "user");
    EXPECT_EQ(prompt.asked[0].password, "pass");
    EXPECT_EQ(http.UserName(), "user");
    EXPECT_EQ(http.Password(), "pass");
    EXPECT_EQ(view.UserName, "user");
    EXPECT_EQ(view.Password, "pass");

    // Setting the URL again opens a new connection, which must start from the published
    // credentials again.
    http.SetURL(kOrigin);  // reconnects
    http.Execute(kEnvelope, response);
    auto requests = proxy.Requests();
    // Four requests: the one refused with 407, its resend, the second Execute on that connection,
    // and the first request on the new connection.
    ASSERT_EQ(requests.size(), 4u);
    // The second and third values match each other and differ from the first and fourth. The
    // prompt's answer therefore served only the first connection.
    const char* expected[] = {"Basic dXNlcjpwYXNz", "Basic b3RoZXI6d29yZA==",
                              "Basic b3RoZXI6d29yZA==", "Basic dXNlcjpwYXNz"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].body, kEnvelope);
        EXPECT_EQ(ProxyAuthLines(requests[i]), std::vector<std::string>{expected[i]});
    }
}

// Sets the variable, overwriting any value, for the guard's lifetime, and removes it when
// destroyed.
struct EnvGuard {
    std::string name;
    EnvGuard(const char* n, const char* value) : name(n) { setenv(n, value, 1); }
    ~EnvGuard() { unsetenv(name.c_str()); }
};

// With a proxy configured its by-pass list is ProxyByPass alone, whatever
// no_proxy says; without one the environment decides.
TEST(ProxyCapture, ConfiguredProxyIgnoresTheEnvironmentsBypassList) {
    // Both spellings are set, so whichever one the transport reads would send loopback traffic
    // directly if the environment were consulted.
    EnvGuard lower("no_proxy", "127.0.0.1,localhost"), upper("NO_PROXY", "127.0.0.1,localhost");
    CaptureServer proxy, origin;
    proxy.Script({Reply{200, "<proxy/>", {}}});
    origin.Script({Reply{200, "<origin/>", {}}});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "<proxy/>"},
        {"example.com", "<proxy/>"},
        {"127.0.0.1", "<origin/>"},
    };
    for (const auto& [bypass, reached] : cases) {
        SCOPED_TRACE(bypass);
        THTTPReqResp http;
        http.SetURL(origin.Url());
        http.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
        http.ProxyByPass = bypass;
        std::string response;
        http.Execute(kEnvelope, response);
        EXPECT_EQ(response, reached);
    }
}

}  // namespace
