/*
 * Tests how THTTPReqResp checks certificates over TLS, against a CaptureServer started with a key
 * and certificate from TestCerts. Whether the server is accepted depends on the CA file, the names
 * and dates in the certificate, and the soIgnoreInvalidCerts option. A refusal ends with an error
 * that names the certificate problem, the address and the action. CAFile is also checked at
 * construction from the environment and, in a child process, against libcurl's default bundle.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "capture_server.h"
#include "exceptions.h"
#include "http_req_resp.h"
#include "file_text.h"
#include "temp_folder.h"
#include "test_certs.h"

using namespace platform::sysutils;
using namespace varnholt::admin;

namespace {

// Names that cover the loopback address the server gives, so only the authority and the dates
// decide the outcome.
const char* const kLoopback = "IP:127.0.0.1,DNS:localhost";

struct CertCase {
    const char* name;
    const char* certNames;
    bool expired;
    bool useCAFile;
    TSOAPInvokeOptions options;
    bool accepted;
};

// soIgnoreInvalidCerts lets a wrong name or an expired date pass, but never an unknown authority;
// without the test CA file, the server's authority is unknown.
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
            EXPECT_EQ(server.Requests()[0].Header("Proxy-Authorization"), "<absent>");
        } else {
            // The error must end with the address and the action, like errors for plain HTTP.
            std::string tail = " - URL:" + server.Url() + " - SOAPAction:urn:a#Ping";
            ASSERT_GT(error.size(), tail.size()) << error;
            EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
            EXPECT_NE(error.find("certificate"), std::string::npos) << error;
            EXPECT_EQ(response, "");
            EXPECT_FALSE(http.Connected());
        }
    }
}

TEST(HttpsTransport, CAFileStartsFromTheEnvironment) {
    TestCerts certs;
    TestCerts::KeyAndCert cert = certs.Server(kLoopback);
    CaptureServer server(cert.keyPem, cert.certPem);
    server.Script({Reply{200, "<ok/>", {}}});
    // CAFile is taken from the environment when the transport is built. Unsetting the variable
    // straight after shows it is not read again at call time, and the last check shows a later
    // transport starts empty.
    setenv("WARDENFELL_CA_FILE", certs.CAFile().c_str(), 1);
    THTTPReqResp http;
    unsetenv("WARDENFELL_CA_FILE");
    EXPECT_EQ(http.CAFile, certs.CAFile());
    http.SetURL(server.Url());
    std::string response;
    http.Execute("<x/>", response);
    EXPECT_EQ(response, "<ok/>");
    EXPECT_EQ(THTTPReqResp().CAFile, "");
}

// An empty CAFile leaves libcurl's default bundle in force, also after a
// request that named a file of its own. The child process trusts the test
// authority through that default place in a mount namespace of its own, which
// needs root; elsewhere the test is skipped.
TEST(HttpsTransport, AnEmptyCAFileKeepsTheDefaultBundle) {
    TestCerts certs, otherCerts;
    TestCerts::KeyAndCert cert = certs.Server(kLoopback);
    CaptureServer server(cert.keyPem, cert.certPem);
    server.Script({Reply{200, "<ok/>", {}}});
    char* bundle = nullptr;
    CURL* probe = curl_easy_init();
    // Asks libcurl for its built-in bundle path; a null answer leaves the path empty, and the test
    // is skipped.
    curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
    std::filesystem::path defaultBundle = bundle ? bundle : "";
    curl_easy_cleanup(probe);
    if (defaultBundle.empty()) GTEST_SKIP() << "libcurl has no default CA bundle";
    TempFolder store;
    // A copy of the test authority under the default bundle's file name; binding this folder over
    // the bundle's folder makes libcurl's default trust the server.
    WriteText(store.Path(defaultBundle.filename()), ReadText(certs.CAFile()));

    // The child exits with 77 when no private mount namespace is available, 1 if the other file
    // was accepted, 2 if the default bundle refused, and 3 for a wrong answer.
    pid_t child = fork();
    if (child == 0) {
        // Making the root private and recursive keeps the bind mount inside the child's namespace,
        // so the parent still sees the real bundle.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(store.Path("").c_str(), defaultBundle.parent_path().c_str(), nullptr, MS_BIND,
                  nullptr) != 0)
            _exit(77);
        THTTPReqResp http;
        http.SetURL(server.Url());
        std::string response;
        http.CAFile = otherCerts.CAFile();
        try {
            http.Execute("<x/>", response);
            _exit(1);  // a file without the authority must refuse
        } catch (const Exception&) {
        }
        // Clearing CAFile after a request that named another file must bring back the default
        // bundle.
        http.CAFile = "";
        try {
            http.Execute("<x/>", response);
        } catch (const Exception&) {
            _exit(2);
        }
        _exit(response == "<ok/>" ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
