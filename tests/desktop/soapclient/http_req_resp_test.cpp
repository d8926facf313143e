/*
 * Tests THTTPReqResp, the HTTP transport under the SOAP client, against a local CaptureServer that
 * records each request and answers from a script. A call runs BeforeExecute, which turns the
 * action pattern and the operation name into the SOAPAction, and then Execute, which posts the
 * envelope and appends the answer to the caller's string. The tests check header values and their
 * order, address parsing and refusal, status handling, connection reuse, the error text for an
 * unreachable server, and the credentials prompt on a 401. Each TransportTest owns one server and
 * one transport, which SetUp points at that server.
 */
#include "http_req_resp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "capture_server.h"
#include "refusing_port.h"
#include "exceptions.h"
#include "debug_output.h"
#include "scripted_prompt.h"

using namespace platform::debugout;
using namespace platform::sysutils;
using namespace varnholt::admin;

namespace {

// BeforeExecute replaces %operationName% in this pattern with the name of the operation being
// called.
const char* const kPattern = "urn:TollmereService-ITollmereService#%operationName%";
// UTF-8 text with characters outside ASCII, as the SOAP layer hands it over.
const std::string kEnvelope = "<Envelope>Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC</Envelope>";

// Turns a thrown Exception into its message so expectations can compare plain strings; "<no
// error>" marks a call that returned normally, and other exception types pass through unchanged.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no error>";
}

// Collects debug output while the object is alive; the listener captures this, so the destructor
// clears it before the vector is destroyed.
struct DebugLines {
    std::vector<std::string> lines;
    DebugLines() {
        SetDebugOutputListener([this](std::string_view m) { lines.emplace_back(m); });
    }
    ~DebugLines() { SetDebugOutputListener({}); }
};

class TransportTest : public ::testing::Test {
protected:
    CaptureServer server;
    THTTPReqResp http;
    // Every test starts with the transport aimed at the root of its own server.
    void SetUp() override { http.SetURL(server.Url()); }

    // BeforeExecute must come first, because Execute sends whatever action is currently set.
    std::string Call(const std::string& operation = "PingService") {
        std::string response;
        http.BeforeExecute(kPattern, operation);
        http.Execute(kEnvelope, response);
        return response;
    }
};

// The string "<absent>" is the value CaptureServer reports for a header the request did not carry.
struct HeaderCase {
    const char* name;
    std::string action;  // set directly, after BeforeExecute
    TSOAPInvokeOptions options;
    bool utf8;
    std::string user, password;
    std::string soapAction, contentType, proxyAuth;
};

// Each case builds a fresh transport and sets the action with SetSOAPAction, skipping
// BeforeExecute. The action is sent in double quotes, and an action that is already two quotes is
// not quoted again. soNoValueForEmptySOAPAction sends the header with no value at all. Credentials
// go into Proxy-Authorization even without a proxy, but only when the user is non-empty, so a
// password alone sends nothing. The value is Basic followed by the base64 of user, a colon and
// password; the last cases cover encodings with and without padding.
TEST_F(TransportTest, SendsHeadersAndBodyAsTheServiceExpects) {
    const std::vector<HeaderCase> cases = {
        {"operation action", "urn:TollmereService-ITollmereService#PingService", 0, false, "", "",
         "\"urn:TollmereService-ITollmereService#PingService\"", "text/xml", "<absent>"},
        {"empty action", "", 0, false, "", "", "\"\"", "text/xml", "<absent>"},
        {"two quotes kept", "\"\"", 0, false, "", "", "\"\"", "text/xml", "<absent>"},
        {"no value for empty", "", soNoValueForEmptySOAPAction, false, "", "", "", "text/xml",
         "<absent>"},
        {"utf-8 charset", "a", 0, true, "", "", "\"a\"", "text/xml; charset=\"utf-8\"",
         "<absent>"},
        {"password without user", "a", 0, false, "", "secret", "\"a\"", "text/xml", "<absent>"},
        {"user without password", "a", 0, false, "user", "", "\"a\"", "text/xml",
         "Basic dXNlcjo="},
        {"user and password", "a", 0, false, "Aladdin", "open sesame", "\"a\"", "text/xml",
         "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"two filling signs", "a", 0, false, "user", "pw", "\"a\"", "text/xml",
         "Basic dXNlcjpwdw=="},
        {"no filling", "a", 0, false, "user", "pwd1", "\"a\"", "text/xml", "Basic dXNlcjpwd2Qx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THTTPReqResp transport;
        transport.SetURL(server.Url("/tollmere.dll/soap/ITollmereService"));
        transport.InvokeOptions = c.options;
        transport.UseUTF8InHeader = c.utf8;
        transport.SetUsername(c.user);
        transport.SetPassword(c.password);
        transport.SetSOAPAction(c.action);
        // Created after the settings, so it records only the lines Execute writes.
        DebugLines debug;
        std::string response;
        transport.Execute(kEnvelope, response);

        CapturedRequest r = server.Requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/tollmere.dll/soap/ITollmereService");
        EXPECT_EQ(r.body, kEnvelope);
        EXPECT_EQ(r.Header("User-Agent"), "Wardenfell SOAP 1.1");
        EXPECT_EQ(r.Header("Accept"), "text/xml");
        EXPECT_EQ(r.Header("SOAPAction"), c.soapAction);
        EXPECT_EQ(r.Header("Content-Type"), c.contentType);
        EXPECT_EQ(r.Header("Proxy-Authorization"), c.proxyAuth);
        // No Expect header is sent, so the body is never held back while waiting for a 100
        // Continue.
        EXPECT_EQ(r.Header("Expect"), "<absent>");
        // One debug line is expected for each request that carries credentials, and none when the
        // user is empty.
        size_t authLines = c.user.empty() ? 0 : 1;
        EXPECT_EQ(debug.lines, std::vector<std::string>(authLines, "Getting Auth header"));

        std::vector<std::string> order;
        for (const auto& name : r.HeaderNames())
            if (name == "SOAPAction" || name == "Proxy-Authorization" || name == "Content-Type")
                order.push_back(name);
        // When present, Proxy-Authorization must sit between SOAPAction and Content-Type.
        std::vector<std::string> expected = {"SOAPAction", "Content-Type"};
        if (!c.user.empty()) expected.insert(expected.begin() + 1, "Proxy-Authorization");
        EXPECT_EQ(order, expected);
    }
}

// BeforeExecute replaces every %operationName% in the pattern; a pattern without it gets a hash
// sign and the operation appended. Only the last action set reaches the request.
TEST_F(TransportTest, BeforeExecuteFixesTheActionOfAUserSetAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kPattern, "urn:TollmereService-ITollmereService#GetSessionIDLogIn"},
        {"urn:TollmereService-ITollmereService", "urn:TollmereService-ITollmereService#GetSessionIDLogIn"},
        {"x-%operationName%-%operationName%", "x-GetSessionIDLogIn-GetSessionIDLogIn"},
    };
    for (const auto& [pattern, action] : cases) {
        http.BeforeExecute(pattern, "GetSessionIDLogIn");
        EXPECT_EQ(http.GetSOAPAction(), action);
    }
    std::string response;
    http.Execute(kEnvelope, response);
    EXPECT_EQ(server.Requests().back().Header("SOAPAction"), "\"" + cases.back().second + "\"");
}

struct StatusCase {
    int status;
    std::string body;
    HeaderPairs headers;
    std::string error;  // empty: the body is appended
};

// Statuses 200 and 500 count as answers, so the body, which for a 500 holds the SOAP fault, is
// appended to response. Any other status raises "reason (code) - 'url'", leaves response
// untouched, drops the connection and follows no Location. The 401 raises too because the fixture
// sets no prompt.
TEST_F(TransportTest, ReadsAnswersAndRaisesOtherStatuses) {
    const std::string url = server.Url();
    const std::vector<StatusCase> cases = {
        {200, "", {}, ""},
        {200, "<answer/>", {}, ""},
        {500, "<Fault>no</Fault>", {}, ""},
        {404, "missing", {}, "Not Found (404) - '" + url + "'"},
        {302, "", {{"Location", server.Url("/elsewhere")}}, "Found (302) - '" + url + "'"},
        {401, "", {{"WWW-Authenticate", "Basic realm=\"x\""}}, "Unauthorized (401) - '" + url + "'"},
        {503, "", {}, "Service Unavailable (503) - '" + url + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.Script({Reply{c.status, c.body, c.headers}});
        size_t before = server.Requests().size();
        // The "kept:" prefix shows that Execute appends to response rather than replacing it.
        std::string response = "kept:";
        std::string error = ErrorOf([&] {
            http.BeforeExecute(kPattern, "PingService");
            http.Execute(kEnvelope, response);
        });
        EXPECT_EQ(error, c.error.empty() ? "<no error>" : c.error);
        EXPECT_EQ(response, c.error.empty() ? "kept:" + c.body : "kept:");
        EXPECT_EQ(http.Connected(), c.error.empty());
        // Exactly one request per case, so the 302's Location is never fetched.
        EXPECT_EQ(server.Requests().size(), before + 1);  // no redirect followed
    }
}

// SetURL splits the address into host, port, path and scheme. An https address without a port gets
// 443, and the path keeps its query. An address without a path gets "/". A refused address leaves
// every earlier part as it was, so the transport stays usable.
TEST_F(TransportTest, SplitsAddressesAndRefusesOtherSchemesKeepingTheOldOne) {
    http.SetURL("https://example.com/a/tollmere.dll/soap/ITollmereService?x=1");
    EXPECT_EQ(http.Host(), "example.com");
    EXPECT_EQ(http.Port(), 443);
    EXPECT_EQ(http.Path(), "/a/tollmere.dll/soap/ITollmereService?x=1");
    EXPECT_EQ(http.UrlScheme(), THTTPReqResp::Scheme::Https);
    http.SetURL("http://localhost:8080");
    EXPECT_EQ(http.Port(), 8080);
    EXPECT_EQ(http.Path(), "/");

    for (std::string bad : {"ftp://example.com/file", "127.0.0.1/soap", "no address", "mailto:a@b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ErrorOf([&] { http.SetURL(bad); }),
                  "Invalid url '" + bad + "' - only supports 'http' and 'https' schemes");
        EXPECT_EQ(http.URL(), "http://localhost:8080");
        EXPECT_EQ(http.Host(), "localhost");
        EXPECT_EQ(http.Port(), 8080);
        EXPECT_EQ(http.Path(), "/");
        EXPECT_EQ(http.UrlScheme(), THTTPReqResp::Scheme::Http);
    }
}

// Spaces become %20 in Path while URL keeps the text as given, and an existing %20 is not encoded
// a second time.
TEST_F(TransportTest, AcceptsAddressesWithSpacesAndSendsThemEncoded) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1:1/my app/tollmere.dll/soap/ITollmereService",
         "/my%20app/tollmere.dll/soap/ITollmereService"},
        {"https://example.com/a b/c?x=1 2", "/a%20b/c?x=1%202"},
        {"http://example.com/already%20encoded", "/already%20encoded"},
    };
    for (const auto& [address, path] : cases) {
        SCOPED_TRACE(address);
        http.SetURL(address);
        EXPECT_EQ(http.URL(), address);
        EXPECT_EQ(http.Path(), path);
    }
    std::string address = server.Url("/my app/tollmere.dll/soap/ITollmereService");
    http.SetURL(address);
    EXPECT_EQ(Call(), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/my app/tollmere.dll/soap/ITollmereService");  // as decoded by the server
    EXPECT_EQ(server.Requests()[0].body, kEnvelope);
}

// An empty address is accepted and sets the scheme to None; the refusal comes only at call time,
// and Get raises its own message.
TEST_F(TransportTest, WithoutAddressOrWsdlACallIsRefused) {
    http.SetURL("");
    EXPECT_EQ(http.UrlScheme(), THTTPReqResp::Scheme::None);
    EXPECT_EQ(ErrorOf([&] { Call(); }),
              "No WSDL or URL property was set in the THTTPRIO component. You must set the "
              "WSDL or URL property before invoking the Web Service");
    std::string response;
    EXPECT_EQ(ErrorOf([&] { http.Get(response); }), "No URL was specified for 'GET'");
}

TEST_F(TransportTest, GetFetchesTheAddressAndEndsDisconnected) {
    Call();
    ASSERT_TRUE(http.Connected());
    server.Script({Reply{200, "<definitions/>", {}}});
    std::string response;
    http.Get(response);
    EXPECT_EQ(response, "<definitions/>");
    EXPECT_FALSE(http.Connected());
    CapturedRequest r = server.Requests().back();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.Header("SOAPAction"), "<absent>");
    EXPECT_EQ(r.body, "");
}

// Two calls share one connection. A failed status closes it, so the next call opens a second.
// Setting the address again, even to the same one, also closes it, which gives the third.
TEST_F(TransportTest, KeepsOneConnectionUntilAFailureOrNewAddress) {
    Call();
    Call();
    EXPECT_EQ(server.Connections(), 1);

    // The first reply fails with 404 and the second succeeds, on a fresh connection.
    server.Script({Reply{404, "", {}}, Reply{200, "", {}}});
    EXPECT_NE(ErrorOf([&] { Call(); }), "<no error>");
    EXPECT_FALSE(http.Connected());
    Call();
    EXPECT_EQ(server.Connections(), 2);

    http.SetURL(server.Url());
    EXPECT_FALSE(http.Connected());
    Call();
    Call();
    EXPECT_EQ(server.Connections(), 3);
}

// RefusingPort gives a port that nothing accepts on. The message starts with libcurl's text and
// ends with the address and the action of the failed call.
TEST_F(TransportTest, AnUnreachableServerRaisesTheClientErrorWithAddressAndAction) {
    RefusingPort closed;
    std::string url = "http://127.0.0.1:" + std::to_string(closed.Number()) + "/soap";
    http.SetURL(url);
    std::string error = ErrorOf([&] { Call(); });
    std::string tail = " - URL:" + url +
                       " - SOAPAction:urn:TollmereService-ITollmereService#PingService";
    ASSERT_GT(error.size(), tail.size());
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
    // Searching for "onnect" matches both "Connect" and "connect" in libcurl's wording.
    EXPECT_NE(error.find("onnect"), std::string::npos) << error;  // curl's own text
    EXPECT_FALSE(http.Connected());
}

// On a 401 the prompt is asked with the realm taken from WWW-Authenticate. The same envelope is
// then sent again with an Authorization header built from the returned user and password.
TEST_F(TransportTest, ServerCredentialsAreAskedForAndTheSameBodySentAgain) {
    ScriptedPrompt prompt;
    prompt.script = {std::make_pair("admin", "pw")};
    http.CredentialsPrompt = &prompt;
    Reply challenge{401, "", {{"WWW-Authenticate", "Basic realm=\"Tollmere\""}}};
    server.Script({challenge, Reply{200, "<ok/>", {}}});

    EXPECT_EQ(Call(), "<ok/>");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].kind, ICredentialsPrompt::Kind::Server);
    EXPECT_EQ(prompt.asked[0].realmOrUrl, "Tollmere");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, kEnvelope);
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic YWRtaW46cHc=");

    // The prompt's script is used up by now, so this challenge is cancelled, which raises EAbort
    // and drops the connection.
    server.Script({challenge});
    EXPECT_THROW(Call(), EAbort);
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_FALSE(http.Connected());
}

}  // namespace
