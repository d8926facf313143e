// Request heads that could be read two ways, each sent on one kept-alive
// connection with a second request hidden behind it: the host answers the
// first alone, with 400 or 501, and closes the connection. And the request
// targets the host serves: the origin and the absolute form, a path with an
// encoded NUL refused.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "isapi_host.h"
#include "raw_client.h"

namespace {

using namespace platform::isapihost;
using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string kHidden = "GET /tollmere.dll/soap/hidden HTTP/1.1\r\nHost: a\r\n\r\n";
const std::string kPost = "POST /tollmere.dll/soap/first HTTP/1.1\r\n";
const std::string kGet = "GET /tollmere.dll/soap/first HTTP/1.1\r\n";
const std::string kHiddenLength = std::to_string(kHidden.size());

// A chunked body of five bytes, framed as the server reads "chunked".
const std::string kChunkedBody = "5\r\nhello\r\n0\r\n\r\n";

std::string Chunked(const std::string& codings) {
    return kPost + "Host: a\r\nTransfer-Encoding: " + codings + "\r\n\r\n" + kChunkedBody;
}

struct HeadCase {
    const char* name;
    std::string request;  // kHidden follows it on the wire
    int status;
};

const HeadCase kCases[] = {
    {"ContentLengthWithChunked",
     kPost + "Host: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
    {"TwoDifferentContentLengths", kPost + "Host: a\r\nContent-Length: 0\r\nContent-Length: " + kHiddenLength + "\r\n\r\n",
     400},
    {"BlankBeforeColon", kPost + "Host: a\r\nContent-Length : " + kHiddenLength + "\r\n\r\n", 400},
    {"Http11WithoutHost", kGet + "\r\n", 400},
    {"TwoHosts", kGet + "Host: a\r\nHost: b\r\n\r\n", 400},
    {"BareCrInValue", kGet + "Host: a\r\nX-Note: a\rb\r\n\r\n", 400},
    {"NulInValue", kGet + "X-Note: a\0b\r\nHost: a\r\n\r\n"s, 400},
    {"NulInLastValue", kGet + "Host: a\r\nX-Note: a\0b\r\n\r\n"s, 400},
    {"UnknownTransferCoding", kPost + "Host: a\r\nTransfer-Encoding: xchunked\r\n\r\n0\r\n\r\n", 501},
    {"IdentityThenChunked", kPost + "Host: a\r\nTransfer-Encoding: identity, chunked\r\n\r\n0\r\n\r\n", 501},
    // Spellings of chunked that the server would not read as chunked: it
    // would wait for the body's end until its idle time-out.
    {"ChunkedThenBlank", Chunked("chunked "), 400},
    {"ChunkedThenTab", Chunked("chunked\t"), 400},
    {"ChunkedWithParameter", Chunked("chunked;x=1"), 400},
    {"CommaThenChunked", Chunked(",chunked"), 400},
    {"ChunkedThenComma", Chunked("chunked,"), 400},
    {"ChunkedBlankComma", Chunked("chunked , "), 400},
    {"ChunkedTwiceInOneField", Chunked("chunked, chunked"), 400},
    {"EmptyTransferEncoding", Chunked(""), 400},
    {"EmptyFieldThenChunked", kPost + "Host: a\r\nTransfer-Encoding: \r\nTransfer-Encoding: chunked\r\n\r\n" + kChunkedBody, 400},
    {"ChunkedInTwoFields",
     kPost + "Host: a\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + kChunkedBody, 400},
};

void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

std::vector<int> Statuses(const std::string& received) {
    static const std::regex statusLine("HTTP/1\\.[01] (\\d{3}) ");
    std::vector<int> statuses;
    for (std::sregex_iterator it(received.begin(), received.end(), statusLine), end; it != end; ++it)
        statuses.push_back(std::stoi((*it)[1]));
    return statuses;
}

// One host serves a whole suite, as a host's stop costs the module's settle;
// every case's connection ends before the next case starts.
class RequestHeads : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TIsapiHostOptions options;
        options.listen = "127.0.0.1:0";
        options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
        // A head left waiting for its body would otherwise be closed only here.
        options.headSeconds = options.bodySeconds = 4;
        host_ = std::make_unique<TIsapiHost>(options);
        host_->Start();
    }
    static void TearDownTestSuite() { host_.reset(); }

    // What comes back on one connection for `bytes`, and whether the host closed it.
    std::string Exchange(const std::string& bytes, bool& closed) {
        RawClient client("127.0.0.1", host_->Port());
        EXPECT_TRUE(client.Send(bytes));
        return client.ReadUntilQuiet(2s, closed);
    }

    static inline std::unique_ptr<TIsapiHost> host_;
};

class AmbiguousHeads : public RequestHeads, public testing::WithParamInterface<HeadCase> {};

}  // namespace

TEST_P(AmbiguousHeads, GetOneAnswerAndTheConnectionCloses) {
    const HeadCase& c = GetParam();
    bool closed = false;
    std::string received = Exchange(c.request + kHidden, closed);
    EXPECT_EQ(Statuses(received), std::vector<int>{c.status}) << received;
    EXPECT_EQ(received.find("/soap/hidden"), std::string::npos) << received;
    EXPECT_TRUE(closed);
}

INSTANTIATE_TEST_SUITE_P(Cases, AmbiguousHeads, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

TEST_F(RequestHeads, SoundPipelinedRequestsAreBothAnsweredOnAnOpenConnection) {
    const std::string body = "<ping/>";
    const std::string first = kPost + "Host: a\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string second = kPost + "Host: a\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n" + body + "\r\n0\r\n\r\n";
    bool closed = true;
    std::string received = Exchange(first + second, closed);
    EXPECT_EQ(Statuses(received), (std::vector<int>{200, 200})) << received;
    const std::string echo = "soap|POST|/soap/first|||pool|http|127.0.0.1|" + body;
    size_t once = received.find(echo);
    ASSERT_NE(once, std::string::npos) << received;
    EXPECT_NE(received.find(echo, once + echo.size()), std::string::npos) << received;
    EXPECT_FALSE(closed);
}

// What the server reads as chunked: the one field saying just "chunked", in
// any letter case, with or without blanks before it. All go on one connection.
TEST_F(RequestHeads, ChunkedInAnyLetterCaseIsServed) {
    const std::vector<std::string> fields = {"Transfer-Encoding: chunked", "Transfer-Encoding: CHUNKED",
                                             "transfer-encoding:Chunked", "Transfer-Encoding: \t chunked"};
    std::string requests;
    for (const std::string& field : fields) requests += kPost + "Host: a\r\n" + field + "\r\n\r\n" + kChunkedBody;
    bool closed = true;
    std::string received = Exchange(requests, closed);
    EXPECT_EQ(Statuses(received), std::vector<int>(fields.size(), 200)) << received;
    const std::string echo = "soap|POST|/soap/first|||pool|http|127.0.0.1|hello";
    size_t echoes = 0;
    for (size_t at = received.find(echo); at != std::string::npos; at = received.find(echo, at + 1)) ++echoes;
    EXPECT_EQ(echoes, fields.size()) << received;
    EXPECT_FALSE(closed);
}

namespace {

struct TargetCase {
    const char* name;
    std::string requestLine;
    int status;
    std::string echo;  // the start of the module's answer; empty when the module is not reached
};

const TargetCase kTargets[] = {
    {"AbsoluteFormPost", "POST http://127.0.0.1:1/tollmere.dll/soap/ITollmereService HTTP/1.1", 200,
     "soap|POST|/soap/ITollmereService|||"},
    {"AbsoluteFormAnyCaseWithQuery", "GET HTTP://Example.COM/tollmere.dll/ws?a=1 HTTP/1.1", 200, "ws|GET|/ws|a=1|"},
    {"AbsoluteFormHttps", "GET https://h/tollmere.dll/wsdl/x HTTP/1.1", 200, "wsdl|GET|/wsdl/x|"},
    {"AbsoluteFormWithoutPath", "GET http://h HTTP/1.1", 404, ""},
    {"AbsoluteFormOutsideThePrefix", "GET http://h/other/tollmere.dll/ws HTTP/1.1", 404, ""},
    {"OriginForm", "GET /tollmere.dll/soap/x HTTP/1.1", 200, "soap|GET|/soap/x|"},
    {"EncodedNulInPath", "POST /tollmere.dll/soap/ITollmereService%00x HTTP/1.1", 400, ""},
    {"EncodedNulAtPathEnd", "GET /tollmere.dll/ws%00 HTTP/1.1", 400, ""},
    {"EncodedNulInAbsoluteForm", "GET http://h/tollmere.dll/soap/x%00 HTTP/1.1", 400, ""},
    {"EncodedNulInQueryIsTheModules", "GET /tollmere.dll/soap/x?a=%00 HTTP/1.1", 200, "soap|GET|/soap/x|a=%00|"},
    {"EncodedPercentThenZeros", "GET /tollmere.dll/soap/x%2500 HTTP/1.1", 200, "soap|GET|/soap/x%00|"},
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class RequestTargets : public RequestHeads, public testing::WithParamInterface<TargetCase> {};

}  // namespace

TEST_P(RequestTargets, AreServedAsTheirPath) {
    const TargetCase& c = GetParam();
    bool closed = false;
    std::string received = Exchange(c.requestLine + "\r\nHost: a\r\nConnection: close\r\n\r\n", closed);
    EXPECT_EQ(Statuses(received), std::vector<int>{c.status}) << received;
    size_t body = received.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << received;
    if (c.echo.empty()) EXPECT_EQ(received.find('|', body), std::string::npos) << received;
    else EXPECT_EQ(received.substr(body + 4, c.echo.size()), c.echo) << received;
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestTargets, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });
