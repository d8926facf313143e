/*
 * Runs TIsapiHost inside the test process against the test extension. It checks routing, what the
 * module is handed and answers, the body limit, concurrency, error pages, TLS, listen addresses
 * and how a module path is resolved. Most tests share one host started in SetUpTestSuite. Each
 * installs a debug-output listener in SetUp that gathers the module's lines and removes it in
 * TearDown, so counts cover only that test's requests. The standalone tests build and stop their
 * own host to vary the options.
 */
#include "isapi_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "debug_output.h"
#include "http_client.h"

using namespace platform::debugout;
using namespace platform::isapihost;

namespace {

// One host serves the whole suite, as a host's stop costs the module's
// settle; each test keeps the debug lines sent while it runs.
struct IsapiHostTest : ::testing::Test {
    // Guards debugLines, which the listener fills from whatever thread delivers debug output while
    // the test thread counts them.
    std::mutex lock;
    std::vector<std::string> debugLines;
    // Static so one host outlives the individual tests; it is released in TearDownTestSuite.
    static inline std::unique_ptr<TIsapiHost> host;

    static void SetUpTestSuite() {
        TIsapiHostOptions options;
        options.listen = "127.0.0.1:0";
        options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
        host = std::make_unique<TIsapiHost>(options);
        host->Start();
    }
    static void TearDownTestSuite() { host.reset(); }
    void SetUp() override {
        SetDebugOutputListener([this](std::string_view message) {
            std::lock_guard guard(lock);
            debugLines.emplace_back(message);
        });
        ASSERT_NE(host->Port(), 0);
    }
    void TearDown() override { SetDebugOutputListener({}); }
    std::string Url(const std::string& path) const { return host->BaseUrl() + path; }
    // Counts exact whole-line matches, so "BeforeDispatch /ws" does not also count "BeforeDispatch
    // /wsdl".
    int DebugLinesWith(const std::string& text) {
        FlushDebugOutput();  // the module's lines come through the channel's reading thread
        std::lock_guard guard(lock);
        int count = 0;
        for (const auto& line : debugLines) count += line == text;
        return count;
    }
};

}  // namespace

TEST_F(IsapiHostTest, RoutesPathsBelowThePrefix) {
    struct Case {
        const char* url;
        long status;
        const char* answer;  // start of the echo, nullptr for a 404
    } cases[] = {
        {"/tollmere.dll/ws", 200, "ws|GET|/ws|"},
        {"/tollmere.dll/WS", 200, "ws|GET|/WS|"},
        {"/TOLLMERE.DLL/ws", 200, "ws|GET|/ws|"},
        {"/tollmere.dll/wsdl", 200, "wsdl|GET|/wsdl|"},
        {"/tollmere.dll/WSDL/x", 200, "wsdl|GET|/WSDL/x|"},
        {"/tollmere.dll/soap/ITollmereService", 200, "soap|GET|/soap/ITollmereService|"},
        {"/tollmere.dll", 404, nullptr},
        {"/tollmere.dll/", 404, nullptr},
        {"/tollmere.dll/other", 404, nullptr},
        {"/tollmere.dllx/ws", 404, nullptr},
        {"/other/ws", 404, nullptr},
        {"/", 404, nullptr},
    };
    // The prefix matches case-insensitively but only as a whole segment followed by a path, and
    // the path handed on keeps its case. ws and wsdl are separate routes; the bare prefix, the
    // prefix with a slash, an unknown route or a longer segment give 404.
    for (const auto& c : cases) {
        HttpReply reply = Fetch("GET", Url(c.url));
        EXPECT_EQ(reply.status, c.status) << c.url << " " << reply.error;
        if (c.answer) {
            // Only the start is compared, since the echo goes on with fields such as the thread
            // and the address.
            EXPECT_EQ(reply.body.rfind(c.answer, 0), 0u) << c.url << " -> " << reply.body;
        }
    }
}

TEST_F(IsapiHostTest, HandsRequestDetailsToTheModuleAndItsAnswerBack) {
    HttpReply reply = Fetch("POST", Url("/tollmere.dll/soap/ITollmereService?a=1&b=%20"), "<body/>",
                            {"SOAPAction: \"urn:x#Ping\"", "Content-Type: text/xml"});
    EXPECT_EQ(reply.status, 200) << reply.error;
    // The query arrives undecoded, the SOAPAction keeps its quotes and the body comes last; the
    // default host runs requests on the pool.
    EXPECT_EQ(reply.body, "soap|POST|/soap/ITollmereService|a=1&b=%20|\"urn:x#Ping\"|pool|http|127.0.0.1|<body/>");
    EXPECT_NE(reply.headers.find("X-Test: echo"), std::string::npos) << reply.headers;
    EXPECT_NE(reply.headers.find("Content-Type: text/plain"), std::string::npos) << reply.headers;
}

TEST_F(IsapiHostTest, BeforeDispatchRunsForEveryRequest) {
    for (const char* path : {"/ws", "/wsdl", "/other"}) Fetch("GET", Url(std::string("/tollmere.dll") + path));
    // Each request, including one with no route, produces exactly one BeforeDispatch line, so the
    // hook runs even when no route matches.
    EXPECT_EQ(DebugLinesWith("BeforeDispatch /ws"), 1);
    EXPECT_EQ(DebugLinesWith("BeforeDispatch /wsdl"), 1);
    EXPECT_EQ(DebugLinesWith("BeforeDispatch /other"), 1);
}

TEST_F(IsapiHostTest, BodiesOverOneMiBGet413WithoutReachingTheModule) {
    const size_t limit = TIsapiHost::kMaxBodyBytes;
    HttpReply tooLarge = Fetch("POST", Url("/tollmere.dll/soap/big"), std::string(limit + 1, 'x'));
    EXPECT_EQ(tooLarge.status, 413) << tooLarge.error;
    // The absence of a BeforeDispatch line shows the oversized body was refused before the module
    // saw the request.
    EXPECT_EQ(DebugLinesWith("BeforeDispatch /soap/big"), 0);

    HttpReply largest = Fetch("POST", Url("/tollmere.dll/soap/full"), std::string(limit, 'y'));
    EXPECT_EQ(largest.status, 200) << largest.error;
    // The echoed body is the last bar-separated field, so its length is the total size less the
    // last bar's index and one; for "ab|xyz" that is 6 - 2 - 1 = 3.
    EXPECT_EQ(largest.body.size() - largest.body.find_last_of('|') - 1, limit);
}

TEST_F(IsapiHostTest, ManyConcurrentRequestsAreAllAnsweredFromThePool) {
    constexpr int kRequests = 80;
    std::vector<HttpReply> replies(kRequests);
    std::vector<std::thread> clients;
    for (int i = 0; i < kRequests; ++i)
        clients.emplace_back([&, i] {
            // Each body carries its index, so a reply crossed between connections would fail the
            // comparison below.
            replies[i] = Fetch("POST", Url("/tollmere.dll/soap/n"), "request " + std::to_string(i));
        });
    for (auto& client : clients) client.join();
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(replies[i].status, 200) << replies[i].error;
        EXPECT_EQ(replies[i].body, "soap|POST|/soap/n|||pool|http|127.0.0.1|request " + std::to_string(i));
    }
}

TEST_F(IsapiHostTest, AnExceptionInHandlingGivesTheErrorPage) {
    HttpReply reply = Fetch("GET", Url("/tollmere.dll/fail"));
    EXPECT_EQ(reply.status, 500);
    // The error page names both the exception's type and its message.
    EXPECT_NE(reply.body.find("std::logic_error"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("failing on purpose"), std::string::npos) << reply.body;
}

TEST(IsapiHostStart, NamesAModuleThatCannotBeLoaded) {
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = "/nonexistent/none.so";
    TIsapiHost host(options);
    try {
        host.Start();
        FAIL() << "a missing module started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load module /nonexistent/none.so"), std::string::npos);
    }
}

TEST(IsapiHostTls, ServesHttpsAndTellsTheModule) {
    std::string folder = ::testing::TempDir() + "isapihost-tls-" + std::to_string(getpid());
    // Creates a self-signed certificate whose subject alternative name is the loopback IP, so a
    // client trusting this certificate accepts the host's address.
    std::string command = "mkdir -p " + folder + " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                          " -addext subjectAltName=IP:127.0.0.1 -keyout " + folder + "/key.pem -out " + folder +
                          "/cert.pem 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
    options.tlsCert = folder + "/cert.pem";
    options.tlsKey = folder + "/key.pem";
    TIsapiHost host(options);
    host.Start();
    EXPECT_EQ(host.BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << host.BaseUrl();
    // Passes the generated certificate to Fetch so the client can check the self-signed server
    // against it.
    HttpReply reply = Fetch("GET", host.BaseUrl() + "/tollmere.dll/soap/x", "", {}, folder + "/cert.pem");
    EXPECT_EQ(reply.status, 200) << reply.error;
    EXPECT_EQ(reply.body, "soap|GET|/soap/x|||pool|https|127.0.0.1|");
    host.Stop();
    std::system(("rm -rf " + folder).c_str());
}

TEST(IsapiHostStart, ListensOnANameOrABracketedIPv6Address) {
    struct Case {
        const char* listen;
        const char* baseUrl;  // start of the address the host reports
    } cases[] = {{"localhost:0", "http://127.0.0.1:"}, {"127.0.0.1:0", "http://127.0.0.1:"}, {"[::1]:0", "http://[::1]:"}};
    for (const auto& c : cases) {
        TIsapiHostOptions options;
        options.listen = c.listen;
        options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
        TIsapiHost host(options);
        try {
            host.Start();
        } catch (const std::runtime_error& e) {
            // Only the IPv6 case may skip, for machines without an IPv6 loopback; any other start
            // failure is rethrown.
            if (std::string(c.listen).front() == '[') GTEST_SKIP() << "no IPv6 loopback here: " << e.what();
            throw;
        }
        EXPECT_EQ(host.BaseUrl().rfind(c.baseUrl, 0), 0u) << c.listen << " -> " << host.BaseUrl();
        HttpReply reply = Fetch("GET", host.BaseUrl() + "/tollmere.dll/soap/x");
        EXPECT_EQ(reply.status, 200) << c.listen << " " << reply.error;
    }
}

TEST(IsapiHostStart, AModuleNamedWithoutASlashIsTheFileInTheCurrentFolder) {
    const std::string folder = ::testing::TempDir() + "isapihost-cwd-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // The working folder is saved so it can be restored after the test changes it.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = "test_extension.so";
    try {
        TIsapiHost(options).Start();
        ADD_FAILURE() << "a module missing from the current folder was loaded from elsewhere";
    } catch (const std::runtime_error& e) {
        // A bare module name is resolved against the current folder, so the error names the
        // absolute path there instead of a search elsewhere.
        EXPECT_NE(std::string(e.what()).find("cannot load module " + std::filesystem::current_path().string() +
                                             "/test_extension.so"),
                  std::string::npos)
            << e.what();
    }
    // Once a copy of the extension sits in the current folder, the same bare name loads.
    std::filesystem::copy_file(std::string(TOLLMERE_BIN_DIR) + "/test_extension.so", "test_extension.so");
    TIsapiHost host(options);
    host.Start();
    EXPECT_EQ(Fetch("GET", host.BaseUrl() + "/tollmere.dll/ws").status, 200);
    host.Stop();
    ASSERT_EQ(chdir(previous), 0);
    std::filesystem::remove_all(folder);
}
