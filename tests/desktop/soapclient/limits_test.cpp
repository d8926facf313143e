// Servers that stall, trickle or never end, and a proxy that refuses and hangs
// up: each call ends with the transport's error instead of hanging or filling
// memory. Time-outs and the size cap are set short here.
#include "http_req_resp.h"

#include <gtest/gtest.h>

#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "capture_server.h"
#include "exceptions.h"
#include "loopback_server.h"
#include "port_watch.h"
#include "proxy_bypass.h"
#include "scripted_prompt.h"

namespace {

using namespace platform::sysutils;
using namespace varnholt::admin;
using namespace std::chrono_literals;

const char* const kPattern = "urn:TollmereService-ITollmereService#%operationName%";
const char* const kAction = "urn:TollmereService-ITollmereService#PingService";

std::string CallFailure(THTTPReqResp& http, const std::string& body = "<Envelope/>") {
    std::string response;
    try {
        http.BeforeExecute(kPattern, "PingService");
        http.Execute(body, response);
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no error>";
}

void Stall(int fd, const std::atomic<bool>& stop) {
    ReadRequestHead(fd, stop);
    while (Pause(50ms, stop)) {}
}

void StallAfterHead(int fd, const std::atomic<bool>& stop) {
    ReadRequestHead(fd, stop);
    WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100\r\n\r\n<Env");
    while (Pause(50ms, stop)) {}
}

void Trickle(int fd, const std::atomic<bool>& stop) {
    ReadRequestHead(fd, stop);
    WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n");
    while (Pause(100ms, stop) && WriteAll(fd, "<")) {}
}

void Flood(int fd, const std::atomic<bool>& stop) {
    ReadRequestHead(fd, stop);
    WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
    const std::string chunk(64 * 1024, 'x');
    while (!stop && WriteAll(fd, chunk)) {}
}

struct LimitCase {
    const char* what;
    LoopbackServer::Handler script;
    std::string errorStart;  // empty: libcurl's own text
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

TEST_P(Limits, EndTheCallWithTheTransportsError) {
    LoopbackServer server(GetParam().script);
    THTTPReqResp http;
    http.LowSpeedBytesPerSecond = 1000;
    http.LowSpeedSeconds = 1;
    http.MaxAnswerBytes = 1 << 20;
    http.SetURL(server.Url());

    std::string error = CallFailure(http);
    std::string tail = " - URL:" + server.Url() + " - SOAPAction:" + kAction;
    ASSERT_GT(error.size(), tail.size()) << error;
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    EXPECT_EQ(error.rfind(GetParam().errorStart, 0), 0u) << error;
    EXPECT_FALSE(http.Connected());
}

INSTANTIATE_TEST_SUITE_P(Transport, Limits,
                         ::testing::Values(LimitCase{"stalled", Stall, "Operation too slow"},
                                           LimitCase{"stalled after the head", StallAfterHead, "Operation too slow"},
                                           LimitCase{"trickling", Trickle, "Operation too slow"},
                                           LimitCase{"endless", Flood, "The answer is larger than 1048576 bytes"}));

// Twenty bytes every tenth of a second: well above the low-speed limit, so
// only the time limit of the whole call ends it. The server gives up after
// a while of its own, so a transport without that limit ends with another
// error, not never.
TEST(Limits, ATrickleAboveTheLowSpeedLimitIsCutOffAtTheTimeLimit) {
    LoopbackServer server([](int fd, const std::atomic<bool>& stop) {
        ReadRequestHead(fd, stop);
        WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n");
        for (int i = 0; i < 200 && Pause(100ms, stop) && WriteAll(fd, std::string(20, '<')); ++i) {}
    });
    THTTPReqResp http;
    http.TimeoutSeconds = 2;
    http.SetURL(server.Url());
    std::string error = CallFailure(http);
    EXPECT_EQ(error.rfind("Operation timed out", 0), 0u) << error;
    EXPECT_NE(error.find(" - URL:" + server.Url() + " - SOAPAction:" + kAction), std::string::npos) << error;
    EXPECT_FALSE(http.Connected());
}

constexpr int kLibcurlDefaultProxyPort = 1080;

struct RefusedCase {
    const char* name;
    std::string port;  // of the proxy, as the client factory writes it
    std::function<void(THTTPReqResp&)> set;
    std::string named;  // what the message names; empty: the proxy's address
};

const RefusedCase kRefused[] = {
    {"proxy port 0", "0", nullptr, ""},
    {"proxy port -1", "-1", nullptr, ""},
    {"proxy port 65536", "65536", nullptr, ""},
    {"proxy port 70000", "70000", nullptr, ""},
    {"negative connect time-out", "1080", [](THTTPReqResp& h) { h.ConnectTimeoutSeconds = -1; },
     "The HTTP library refused the connect time-out"},
    {"negative low-speed time", "1080", [](THTTPReqResp& h) { h.LowSpeedSeconds = -1; },
     "The HTTP library refused the low-speed time"},
    {"negative time limit", "1080", [](THTTPReqResp& h) { h.TimeoutSeconds = -1; },
     "The HTTP library refused the time limit of the call"},
};

class RefusedSetting : public ::testing::TestWithParam<RefusedCase> {};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Each call goes through a proxy with credentials; a listener waits at
// libcurl's default proxy port on the proxy's address, where a setting
// libcurl dropped would send them.
TEST_P(RefusedSetting, FailsTheCallBeforeAnythingIsSent) {
    const RefusedCase& c = GetParam();
    PortWatch fallback(kLibcurlDefaultProxyPort);
    CaptureServer origin;
    THTTPReqResp http;
    http.CredentialsPrompt = nullptr;
    http.LowSpeedSeconds = 1;
    http.SetURL(origin.Url());
    http.SetProxy(fallback.Host() + ":" + c.port);
    http.SetUsername("operator");
    http.SetPassword("s3cret");
    if (c.set) c.set(http);

    std::string error = CallFailure(http);
    EXPECT_NE(error.find(c.named.empty() ? fallback.Host() : c.named), std::string::npos) << error;
    EXPECT_NE(error.find(" - URL:" + origin.Url() + " - SOAPAction:" + kAction), std::string::npos) << error;
    EXPECT_EQ(fallback.Connections(), 0) << fallback.Received();
    EXPECT_TRUE(origin.Requests().empty());
    EXPECT_FALSE(http.Connected());
}

INSTANTIATE_TEST_SUITE_P(Settings, RefusedSetting, ::testing::ValuesIn(kRefused));

// A listener whose accept queue is full drops new connection attempts, as a
// host behind a black-holing firewall does.
TEST(Limits, AServerThatNeverAcceptsTimesOutConnecting) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    std::vector<int> queued;
    for (int k = 0; k < 3; ++k) {
        int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        queued.push_back(c);
    }
    THTTPReqResp http;
    http.ConnectTimeoutSeconds = 1;
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/soap";
    http.SetURL(url);
    std::string error = CallFailure(http);
    // libcurl's own text, which differs between its versions.
    EXPECT_TRUE(error.find("Timeout was reached") != std::string::npos ||
                error.find("timed out") != std::string::npos) << error;
    EXPECT_NE(error.find(" - URL:" + url + " - SOAPAction:" + kAction), std::string::npos) << error;
    for (int c : queued) close(c);
    close(listener);
}

TEST(Limits, AnAnswerOfExactlyTheCapIsRead) {
    CaptureServer server;
    server.Script({Reply{200, std::string(1000, 'a'), {}}});
    THTTPReqResp http;
    http.MaxAnswerBytes = 1000;
    http.SetURL(server.Url());
    std::string response;
    http.BeforeExecute(kPattern, "PingService");
    http.Execute("<Envelope/>", response);
    EXPECT_EQ(response.size(), 1000u);
}

// The proxy refuses and hangs up while the body is still being sent; the
// status it sent is the error, not the broken connection.
// The proxy refuses and hangs up (with a reset) before its answer is complete:
// the status it sent is the error, not the broken connection.
TEST(Limits, AProxyThatRefusesAndHangsUpGivesItsStatus) {
    LoopbackServer proxy([](int fd, const std::atomic<bool>& stop) {
        ReadRequestHead(fd, stop);
        WriteAll(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"gate\"\r\n"
                     "Content-Type: text/html\r\nContent-Length: 500\r\n\r\n<html>");
        Pause(50ms, stop);
        linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    const std::string origin = "http://origin.invalid/soap";
    THTTPReqResp http;
    http.CredentialsPrompt = nullptr;
    http.SetURL(origin);
    http.SetProxy(proxy.Url("").substr(7));
    EXPECT_EQ(CallFailure(http), "Proxy Authentication Required (407) - '" + origin + "'");
    EXPECT_FALSE(http.Connected());

    // With a prompt the operator is asked; cancelling ends the call silently.
    ScriptedPrompt prompt;
    http.CredentialsPrompt = &prompt;
    std::string response;
    http.BeforeExecute(kPattern, "PingService");
    EXPECT_THROW(http.Execute("<Envelope/>", response), EAbort);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST(ProxyByPass, AcceptsTheWindowsForms) {
    struct Case { const char* list; const char* host; bool bypassed; };
    const Case cases[] = {
        {"", "example.com", false},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", false},
        {"EXAMPLE.com", "example.COM", true},
        {"*.example.com", "www.example.com", true},
        {"*.example.com", "example.com", false},
        {"a.test;*.example.com", "x.example.com", true},
        {"a.test *.example.com", "x.example.com", true},
        {"a.test;; \t b.test ;", "b.test", true},
        {"a.test;b.test", "c.test", false},
        {"ex*le.c*m", "example.com", true},
        {"ex*le.c*m", "example.org", false},
        {"127.*", "127.0.0.1", true},
        {"10.*", "127.0.0.1", false},
        {"*", "anything.at.all", true},
        {"<local>", "intranet", true},
        {"<local>", "intranet.corp", false},
        {"<local>", "127.0.0.1", false},
        {"<local>", "[::1]", false},
        {"::1", "[::1]", true},
        {"<LOCAL>", "intranet", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyByPassMatches(c.list, c.host), c.bypassed) << '"' << c.list << "\" / " << c.host;
}

TEST(ProxyByPass, ABypassedHostIsReachedWithoutTheProxy) {
    CaptureServer proxy, origin;
    proxy.Script({Reply{200, "<proxy/>", {}}});
    origin.Script({Reply{200, "<origin/>", {}}});
    const std::pair<std::string, std::string> cases[] = {
        {"<local>", "<origin/>"},
        {"intranet;local*", "<origin/>"},
        {"*.example.com", "<proxy/>"},
    };
    for (const auto& [bypass, reached] : cases) {
        THTTPReqResp http;
        http.SetURL("http://localhost:" + std::to_string(origin.Port()) + "/soap");
        http.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
        http.ProxyByPass = bypass;
        std::string response;
        http.Execute("<Envelope/>", response);
        EXPECT_EQ(response, reached) << bypass;
    }
}

}  // namespace
