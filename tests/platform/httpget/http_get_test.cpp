// THttpGet's limits: a setting libcurl would not take sends nothing (neither
// to the server nor to libcurl's default proxy port), and a server that
// trickles its answer is cut off at the request's time limit.
#include "http_get.h"

#include "loopback_server.h"
#include "port_watch.h"
#include "raw_http_server.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace platform::httpget;
using namespace std::chrono_literals;

constexpr int kLibcurlDefaultProxyPort = 1080;

// The message of the GET's failure, or "<no error>".
std::string Failure(THttpGet& http, const std::string& url) {
    try {
        http.Get(url);
    } catch (const EHttpGetError& e) {
        return e.what();
    }
    return "<no error>";
}

// A proxy with credentials at the watch, on libcurl's default proxy port.
void ThroughProxyAt(const PortWatch& watch, HttpGetRequest& request) {
    request.ProxyServer = watch.Host();
    request.ProxyPort = kLibcurlDefaultProxyPort;
    request.ProxyUsername = "operator";
    request.ProxyPassword = "s3cret";
    request.LowSpeedSeconds = 1;
}

struct RefusedCase {
    const char* name;
    std::function<void(HttpGetRequest&)> set;
    std::string named;  // the setting as the message names it
};

const RefusedCase kRefused[] = {
    {"proxy port 0", [](HttpGetRequest& r) { r.ProxyPort = 0; }, "proxy port 0 "},
    {"proxy port -1", [](HttpGetRequest& r) { r.ProxyPort = -1; }, "proxy port -1 "},
    {"proxy port 65536", [](HttpGetRequest& r) { r.ProxyPort = 65536; }, "proxy port 65536 "},
    {"proxy port 70000", [](HttpGetRequest& r) { r.ProxyPort = 70000; }, "proxy port 70000 "},
    {"negative connect time-out", [](HttpGetRequest& r) { r.ConnectTimeoutSeconds = -1; }, "connect time-out"},
    {"negative low-speed time", [](HttpGetRequest& r) { r.LowSpeedSeconds = -1; }, "low-speed time"},
    {"negative time limit", [](HttpGetRequest& r) { r.TimeoutSeconds = -1; }, "time limit"},
};

class RefusedSetting : public ::testing::TestWithParam<RefusedCase> {};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Each case goes through a proxy with credentials on a listener at libcurl's
// default proxy port; a setting libcurl dropped would send them there.
TEST_P(RefusedSetting, FailsTheGetBeforeAnythingIsSent) {
    PortWatch fallback(kLibcurlDefaultProxyPort);
    RawHttpServer origin(RawReply("HTTP/1.1 200 OK", "True"));
    THttpGet http;
    ThroughProxyAt(fallback, http.Request);
    GetParam().set(http.Request);
    const std::string url = "http://" + origin.Address() + "/download/updverchk.asp";

    std::string error = Failure(http, url);
    EXPECT_EQ(error.rfind("GET " + url + " was not sent. ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    EXPECT_EQ(fallback.Connections(), 0) << fallback.Received();
    EXPECT_TRUE(origin.Requests().empty());
    EXPECT_EQ(http.ResponseCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, RefusedSetting, ::testing::ValuesIn(kRefused));

// The watch itself: with the port it listens on, the request and the
// proxy's credentials do reach it.
TEST(RefusedSettingWatch, SeesARequestSentToItsPort) {
    PortWatch fallback(kLibcurlDefaultProxyPort);
    THttpGet http;
    ThroughProxyAt(fallback, http.Request);
    Failure(http, "http://updates.wardenfell.test/download/updverchk.asp");
    EXPECT_EQ(fallback.Connections(), 1);
    EXPECT_NE(fallback.Received().find("Proxy-Authorization: Basic b3BlcmF0b3I6czNjcmV0\r\n"),
              std::string::npos);
}

// Two bytes a second: above the low-speed limit, so only the time limit of
// the whole request ends it. The server gives up after a while of its own,
// so a client without that limit ends with another error, not never.
TEST(TimeLimit, ATrickledAnswerIsCutOffWithATimeOut) {
    LoopbackServer server([](int fd, const std::atomic<bool>& stop) {
        ReadRequestHead(fd, stop);
        WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        for (int i = 0; i < 40 && Pause(500ms, stop) && WriteAll(fd, "T"); ++i) {}
    });
    THttpGet http;
    http.Request.TimeoutSeconds = 2;
    const std::string url = server.Url("/download/updverchk.asp");
    std::string error = Failure(http, url);
    EXPECT_EQ(error.rfind("GET " + url + " failed: Operation timed out", 0), 0u) << error;
    EXPECT_EQ(http.ResponseCode(), 200);
}

}  // namespace
