// The request bodies held in memory stay within the host's budget: slow large
// uploads are refused beyond it, before they are read, while ordinary calls
// are answered; and the memory they took goes back to the system once they close.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "body_budget.h"
#include "host_process.h"
#include "http_client.h"
#include "isapi_host.h"
#include "raw_client.h"
#include "wait_for.h"

namespace {

using namespace platform::isapihost;
using namespace std::chrono_literals;

constexpr size_t kMiB = 1024 * 1024;

int Status(const std::string& received) {
    static const std::regex statusLine("^HTTP/1\\.[01] (\\d{3}) ");
    std::smatch match;
    return std::regex_search(received, match, statusLine) ? std::stoi(match[1]) : 0;
}

std::string Head(const std::string& path, const std::string& framing) {
    return "POST /tollmere.dll/" + path + " HTTP/1.1\r\nHost: a\r\n" + framing + "\r\n\r\n";
}

std::string LengthHead(size_t length, const std::string& more = "") {
    return Head("soap/up", "Content-Length: " + std::to_string(length) + more);
}

// The bytes of a chunked body of `size` bytes, sent as one chunk.
std::string ChunkedBody(size_t size) {
    std::ostringstream hex;
    hex << std::hex << size;
    return hex.str() + "\r\n" + std::string(size, 'c') + "\r\n0\r\n\r\n";
}

// ---------------------------------------------------------------------------
// The attack: 1,000 connections from four addresses, each declaring a body of
// 1,048,000 bytes and sending all of it but its last byte, against the real
// service under the default budget.

constexpr int kAddresses = 4, kEachAddress = 250;
constexpr size_t kDeclared = 1048000;
constexpr size_t kDefaultBudget = 256 * kMiB;
// What the host holds besides the bodies while the connections are open: the
// server's memory for each connection, the threads, the module's calls.
constexpr size_t kPeakMargin = 64 * kMiB;
// What may stay after they close: what the allocator keeps for reuse.
constexpr size_t kAfterMargin = 24 * kMiB;

const std::string kPing =
    R"(<?xml version="1.0" encoding="utf-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
    R"(<SOAP-ENV:Body><NS1:PingService xmlns:NS1="urn:TollmereService-ITollmereService"/></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

HttpReply Ping(const std::string& baseUrl) {
    return Fetch("POST", baseUrl + "/tollmere.dll/soap/ITollmereService", kPing,
                 {"SOAPAction: \"urn:TollmereService-ITollmereService#PingService\"", "Content-Type: text/xml"});
}

bool Pinged(const HttpReply& reply) {
    return reply.status == 200 && reply.body.find(">true</return>") != std::string::npos;
}

// Room for the attack's connections in this process.
bool RaiseOpenFiles(rlim_t needed) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= needed) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) return false;
    limit.rlim_cur = needed;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void Attack(const std::string& source, uint16_t port, std::vector<RawClient>& clients) {
    const std::string bytes = LengthHead(kDeclared) + std::string(kDeclared - 1, 'x');
    for (int i = 0; i < kEachAddress; ++i) {
        try {
            clients.emplace_back(source, port);
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
            return;
        }
        clients.back().Send(bytes);  // fails once the host has refused it
    }
}

// The bytes sent to `port` on loopback that its owner has not read yet.
size_t UnreadAt(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    size_t unread = 0;
    char local[64], queues[64];
    while (std::getline(table, line))
        if (std::sscanf(line.c_str(), "%*s %63s %*s %*s %63s", local, queues) == 2 &&
            std::stoul(std::strchr(local, ':') + 1, nullptr, 16) == port)
            unread += std::stoul(std::strchr(queues, ':') + 1, nullptr, 16);
    return unread;
}

// The largest resident size of the host, watched until Stop.
class PeakWatch {
public:
    explicit PeakWatch(const HostProcess& host) : thread_([this, &host] {
        while (!stop_) {
            peak_ = std::max<size_t>(peak_, host.ResidentBytes());
            std::this_thread::sleep_for(10ms);
        }
    }) {}
    ~PeakWatch() { Stop(); }
    size_t Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<size_t> peak_{0};
    std::thread thread_;
};

}  // namespace

TEST(BodyBudget, SlowLargeUploadsStayWithinItWhileAPingIsAnsweredAndTheirMemoryGoesBack) {
    if (!RaiseOpenFiles(kAddresses * kEachAddress + 256)) GTEST_SKIP() << "too few open files allowed here";
    HostProcess host("isapi-host",
                     {"--listen", "127.0.0.1:0", "--module", std::string(TOLLMERE_BIN_DIR) + "/tollmere.so"});
    ASSERT_TRUE(Pinged(Ping(host.BaseUrl())));
    const size_t atRest = host.ResidentBytes();
    const uint16_t port = PortOf(host.BaseUrl());

    PeakWatch watch(host);
    std::vector<std::vector<RawClient>> clients(kAddresses);
    std::vector<std::thread> attackers;
    for (int a = 0; a < kAddresses; ++a)
        attackers.emplace_back(Attack, "127.0.0." + std::to_string(2 + a), port, std::ref(clients[a]));
    for (auto& attacker : attackers) attacker.join();
    EXPECT_TRUE(WaitFor([&] { return UnreadAt(port) == 0; }, 60s)) << UnreadAt(port) << " bytes still unread";
    HttpReply during = Ping(host.BaseUrl());
    EXPECT_TRUE(Pinged(during)) << during.status << " " << during.error;
    const size_t peak = watch.Stop();

    clients.clear();
    size_t after = 0;
    bool back = WaitFor([&] { return (after = host.ResidentBytes()) <= atRest + kAfterMargin; }, 10s);
    std::cout << "host resident MiB: at rest " << atRest / kMiB << ", peak " << peak / kMiB << ", after "
              << after / kMiB << std::endl;
    EXPECT_LE(peak, atRest + kDefaultBudget + kPeakMargin);
    EXPECT_TRUE(back) << after / kMiB << " MiB resident 10 s after the connections closed, "
                      << atRest / kMiB << " MiB at rest";
}

// ---------------------------------------------------------------------------
// Heads that declare a body and send none of it: those over 8 KiB take what
// the larger bodies may hold, and a PingService is still answered.

namespace {

constexpr unsigned kSmallBudgetMiB = 3;

// Whether the host took the declared body of a head sent on `client` (100) or refused it.
int HeadAnswer(RawClient& client, size_t declared) {
    client.Send(LengthHead(declared, "\r\nExpect: 100-continue"));
    return Status(client.ReadUntil("\r\n\r\n", 10s));
}

}  // namespace

TEST(BodyBudget, BareHeadsLeaveRoomForAPing) {
    const size_t largeShare = kSmallBudgetMiB * kMiB / 2;
    for (size_t declared : {TBodyBudget::kSmallBodyBytes + 1, size_t{64 * 1024}}) {
        HostProcess host("isapi-host", {"--listen", "127.0.0.1:0", "--module",
                                        std::string(TOLLMERE_BIN_DIR) + "/tollmere.so", "--body-budget-mib",
                                        std::to_string(kSmallBudgetMiB)});
        const uint16_t port = PortOf(host.BaseUrl());
        std::vector<RawClient> held;
        int refusal = 0;
        while (held.size() <= kSmallBudgetMiB * kMiB / declared) {
            // Spread over addresses, under the limit for one.
            RawClient client("127.0.0." + std::to_string(2 + held.size() / 200), port);
            if ((refusal = HeadAnswer(client, declared)) != 100) break;
            held.push_back(std::move(client));
        }
        EXPECT_EQ(refusal, 503) << declared;
        EXPECT_EQ(held.size(), largeShare / declared) << declared;
        HttpReply ping = Ping(host.BaseUrl());
        EXPECT_TRUE(Pinged(ping)) << "declared " << declared << ": " << ping.status << " " << ping.error;
    }
}

// Bodies over 8 KiB fill at most their share; small bodies then still find
// room for every connection the host admits, up to half the budget.
TEST(BodyBudget, LargeBodiesLeaveTheSmallShare) {
    struct Case {
        size_t budgetMiB, connections, length, held, smallAfter;
    };
    const size_t small = TBodyBudget::kSmallBodyBytes;
    const Case cases[] = {
        {3, 16384, small + 1, 191, 192},   {3, 16384, 64 * 1024, 24, 192}, {3, 16384, kMiB, 1, 256},
        {256, 16384, small + 1, 16382, 16384}, {256, 16384, kMiB, 128, 16384},
        {256, 100, kMiB, 255, 128},        // few connections keep a small share of their own size
        {256, 16384, small, 32768, 0},     // small bodies may use all of it
    };
    for (const Case& c : cases) {
        TBodyBudget budget(c.budgetMiB * kMiB, c.connections);
        size_t held = 0, smallAfter = 0;
        while (budget.Take(c.length)) ++held;
        while (budget.Take(small)) ++smallAfter;
        EXPECT_EQ(held, c.held) << c.budgetMiB << " MiB, " << c.connections << " connections, " << c.length;
        EXPECT_EQ(smallAfter, c.smallAfter) << c.budgetMiB << " MiB, " << c.connections << " connections, "
                                            << c.length;
    }
}

// ---------------------------------------------------------------------------
// The shares, in a host with a budget of 3 MiB: bodies over 8 KiB together
// may hold 1.5 MiB of it; smaller ones may use all of it.

namespace {

class BodyShares : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TIsapiHostOptions options;
        options.listen = "127.0.0.1:0";
        options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
        options.bodyBudgetMiB = kSmallBudgetMiB;
        host_ = std::make_unique<TIsapiHost>(options);
        host_->Start();
    }
    static void TearDownTestSuite() { host_.reset(); }

    // A connection whose body of `length` bytes has taken its place in the
    // budget (the host asked for it) and is half sent.
    RawClient Holding(size_t length) {
        RawClient client("127.0.0.2", host_->Port());
        EXPECT_TRUE(client.Send(Head("soap/held", "Content-Length: " + std::to_string(length) +
                                                      "\r\nExpect: 100-continue")));
        std::string received = client.ReadUntil("\r\n\r\n", 10s);
        EXPECT_EQ(Status(received), 100) << received;
        client.Send(std::string(length / 2, 'h'));
        return client;
    }

    // The status of a whole request on a connection of its own, once the host has closed it.
    static int Answer(const std::string& bytes) {
        RawClient client("127.0.0.3", host_->Port());
        client.Send(bytes);
        std::string received = client.ReadUntil("\r\n\r\n", 10s);
        return client.ClosedWithin(10s) ? Status(received) : 0;
    }

    static inline std::unique_ptr<TIsapiHost> host_;
};

struct ShareCase {
    const char* name;
    std::string request;  // each asks the host to close the connection once it has answered
    int status;
};

}  // namespace

TEST_F(BodyShares, LargeUploadsLeaveTheSmallOnesTheirShare) {
    const std::string close = "\r\nConnection: close";
    const std::string chunked = "Transfer-Encoding: chunked" + close;
    const ShareCase cases[] = {
        {"a large body beyond the large share", LengthHead(200 * 1024, close), 503},
        {"a large body within the large share", LengthHead(60 * 1024, close) + std::string(60 * 1024, 'm'), 200},
        {"a small body", LengthHead(8 * 1024, close) + std::string(8 * 1024, 's'), 200},
        {"a small chunked body", Head("soap/c", chunked) + ChunkedBody(3000), 200},
        {"a chunked body outgrowing the large share", Head("soap/c", chunked) + ChunkedBody(100 * 1024), 503},
    };
    std::vector<RawClient> held;
    held.push_back(Holding(kMiB));
    held.push_back(Holding(400 * 1024));
    for (const ShareCase& c : cases) EXPECT_EQ(Answer(c.request), c.status) << c.name;

    // Closed uploads give their part back.
    held.clear();
    const std::string largest = LengthHead(kMiB, close) + std::string(kMiB, 'l');
    EXPECT_TRUE(WaitFor([&] { return Answer(largest) == 200; }, 10s));
}
