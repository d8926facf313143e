// Many clients past the global connection cap under a low open-files limit,
// each sending part of a request and closing: the host keeps serving, gives
// every descriptor back, and a stop signal still ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "http_client.h"
#include "raw_client.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kOpenFiles = 600;  // the host's cap is then 300
constexpr int kRounds = 5;

struct Crowd {
    int addresses;      // each its own loopback address
    int connections;    // held at once from each
};
// 2 x 256 + 8 x 50: three times the cap, each address within its own limit.
const Crowd kCrowds[] = {{2, 256}, {8, 50}};

// Opens `count` connections from `source`, each sending a partial request,
// holds them a moment and closes them; `kRounds` times.
void Crowding(const std::string& source, uint16_t port, int count) {
    for (int round = 0; round < kRounds; ++round) {
        std::vector<RawClient> clients;
        for (int i = 0; i < count; ++i) {
            try {
                clients.emplace_back(source, port);
                clients.back().Send("POST /tollmere.dll/soap/x HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\nabc");
            } catch (const std::runtime_error&) {
                // The backlog is full for a moment; the next one tries again.
            }
        }
        std::this_thread::sleep_for(200ms);
    }
}

bool DescriptorsBackTo(const HostProcess& host, int baseline) {
    for (int i = 0; i < 300; ++i) {
        if (host.OpenDescriptors() <= baseline) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

}  // namespace

TEST(ConnectionCap, CrowdsPastItLeaveTheHostServingAndStoppable) {
    HostProcess host("isapi-host",
                     {"--listen", "127.0.0.1:0", "--module", std::string(TOLLMERE_BIN_DIR) + "/test_extension.so"},
                     kOpenFiles);
    ASSERT_EQ(Fetch("GET", host.BaseUrl() + "/tollmere.dll/ws").status, 200);
    const int baseline = host.OpenDescriptors();
    const uint16_t port = PortOf(host.BaseUrl());

    std::vector<std::thread> crowds;
    int address = 2;
    for (const Crowd& crowd : kCrowds)
        for (int a = 0; a < crowd.addresses; ++a)
            crowds.emplace_back(Crowding, "127.0.0." + std::to_string(address++), port, crowd.connections);
    for (auto& crowd : crowds) crowd.join();

    EXPECT_TRUE(DescriptorsBackTo(host, baseline)) << host.OpenDescriptors() << " open, " << baseline << " before";
    HttpReply after = Fetch("GET", host.BaseUrl() + "/tollmere.dll/ws");
    EXPECT_EQ(after.status, 200) << after.error;
    host.Signal(SIGTERM);
    EXPECT_EQ(host.WaitAtMost(60s), 0);
}
