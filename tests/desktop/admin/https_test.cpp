/*
 * Checks that the HTTPS transport refuses a server certificate from an unknown authority, one
 * issued for another name, or one past its dates, and that soIgnoreInvalidCerts lets through the
 * name and date cases but not the unknown authority. Each case makes a fresh certificate and
 * capture server and posts one SOAP call. It then checks either the reply and the single captured
 * request, or the error text and a transport left unconnected.
 */
#include <gtest/gtest.h>

#include <memory>

#include "capture_server.h"
#include "client_errors.h"
#include "http_req_resp.h"
#include "test_certs.h"

namespace {

const char* const kLoopback = "IP:127.0.0.1,DNS:localhost";

struct CertCase {
    const char* name;
    const char* certNames;
    bool expired;
    bool useCAFile;
    TSOAPInvokeOptions options;
    bool accepted;
};

TEST(HttpsTransport, VerifiesTheServerCertificateUnlessToldOtherwise) {
    TestCerts certs;
    const std::vector<CertCase> cases = {
        {"unknown authority", kLoopback, false, false, 0, false},
        {"unknown authority, ignoring names and dates", kLoopback, false, false,
         soIgnoreInvalidCerts, false},
        {"own authority", kLoopback, false, true, 0, true},
        {"other name", "DNS:other.example", false, true, 0, false},
        {"other name ignored", "DNS:other.example", false, true, soIgnoreInvalidCerts, true},
        {"expired", kLoopback, true, true, 0, false},
        {"expired ignored", kLoopback, true, true, soIgnoreInvalidCerts, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCerts::KeyAndCert cert = certs.Server(c.certNames, c.expired);
        CaptureServer server(cert.keyPem, cert.certPem);
        server.Script({Reply{200, "<ok/>", {}}});
        THTTPReqResp http;
        http.SetURL(server.Url());
        http.SetSOAPAction("urn:a#Ping");
        http.InvokeOptions = c.options;
        http.SetUsername("proxyuser");  // proxy credentials never go inside TLS
        // Without CAFile the test authority is unknown to the client, and the first two cases
        // depend on that.
        if (c.useCAFile) http.CAFile = certs.CAFile();
        std::string response, error;
        try {
            http.Execute("<x/>", response);
        } catch (const Exception& e) {
            error = e.what();
        }
        if (c.accepted) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(response, "<ok/>");
            EXPECT_TRUE(http.Connected());
            ASSERT_EQ(server.Requests().size(), 1u);
            // The username set above is a proxy credential; with no proxy in the path it must not
            // appear as a header inside the TLS request.
            EXPECT_EQ(server.Requests()[0].Header("Proxy-Authorization"), "<absent>");
        } else {
            // A refusal's message must end with this suffix naming the URL and the action, and
            // must be longer than it, so that some cause comes before it.
            std::string tail = " - URL:" + server.Url() + " - SOAPAction:urn:a#Ping";
            ASSERT_GT(error.size(), tail.size()) << error;
            EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
            EXPECT_NE(error.find("certificate"), std::string::npos) << error;
            EXPECT_EQ(response, "");
            EXPECT_FALSE(http.Connected());
        }
    }
}

}  // namespace
