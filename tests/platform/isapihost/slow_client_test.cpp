// Slow, idle and crowding clients: each is refused or closed by its own
// limit while a normal client on another address is answered meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "debug_output.h"
#include "file_text.h"
#include "http_client.h"
#include "isapi_host.h"
#include "raw_client.h"
#include "temp_folder.h"

namespace {

using namespace platform::debugout;
using namespace platform::isapihost;
using namespace std::chrono_literals;

constexpr unsigned kPerAddress = 6;
constexpr unsigned kDeadlineSeconds = 4;

// A host of the test module on a free port that lets each client address
// hold kPerAddress connections, each phase of a request `deadlineSeconds`.
TIsapiHostOptions LimitedHostOptions(unsigned deadlineSeconds) {
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = std::string(TOLLMERE_BIN_DIR) + "/test_extension.so";
    options.maxPerAddress = kPerAddress;
    options.headSeconds = options.bodySeconds = deadlineSeconds;
    return options;
}

enum class Behaviour {
    TrickleHead,  // a request head one byte at a time, never finished
    TrickleBody,  // a whole head, then the body one byte at a time
    Idle,         // nothing at all
};

struct SlowCase {
    const char* name;
    Behaviour behaviour;
    int addresses;         // 127.0.0.2, 127.0.0.3...
    unsigned perAddress;   // connections opened from each
};

const SlowCase kCases[] = {
    {"TrickledHead", Behaviour::TrickleHead, 1, 3},
    {"TrickledBody", Behaviour::TrickleBody, 1, 3},
    {"Idle", Behaviour::Idle, 1, 3},
    {"ManyFromOneAddress", Behaviour::Idle, 1, kPerAddress + 4},
    {"ManyFromSeveralAddresses", Behaviour::TrickleHead, 4, kPerAddress + 2},
};

void PrintTo(const SlowCase& c, std::ostream* out) { *out << c.name; }

// How many of `clients` the host has closed, waiting a while for `expected`
// of them. Called once the host has answered a client that connected after
// them: the host takes connections in order, so it has refused by then every
// one beyond a limit, and only their closes may still be on the way.
unsigned ClosedOnceAnswered(std::vector<RawClient>& clients, unsigned expected) {
    auto until = std::chrono::steady_clock::now() + 2s;
    for (;;) {
        unsigned closed = 0;
        for (auto& client : clients) closed += client.ClosedWithin(0ms);
        if (closed >= expected || std::chrono::steady_clock::now() > until) return closed;
        std::this_thread::sleep_for(10ms);
    }
}

std::string Opening(Behaviour behaviour) {
    if (behaviour == Behaviour::TrickleBody)
        return "POST /tollmere.dll/soap/slow HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n";
    return "";
}

// Sends one byte to every slow client every 100 ms until stopped.
class Trickler {
public:
    Trickler(std::vector<RawClient>& clients, Behaviour behaviour) {
        if (behaviour == Behaviour::Idle) return;
        const std::string head = "POST /tollmere.dll/soap/slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        thread_ = std::thread([this, &clients, behaviour, head] {
            for (size_t i = 0; !stop_; ++i) {
                char next = behaviour == Behaviour::TrickleHead && i < head.size() ? head[i] : 'x';
                for (auto& client : clients) client.Send(std::string(1, next));
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~Trickler() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One host serves every case: each case ends once its deadline has closed
// every slow client, and a host's stop costs the module's settle.
class SlowClients : public testing::TestWithParam<SlowCase> {
protected:
    static void SetUpTestSuite() {
        host_ = std::make_unique<TIsapiHost>(LimitedHostOptions(kDeadlineSeconds));
        host_->Start();
    }
    static void TearDownTestSuite() { host_.reset(); }

    static inline std::unique_ptr<TIsapiHost> host_;
};

}  // namespace

TEST_P(SlowClients, AreClosedByTheirOwnLimitWhileANormalClientIsAnswered) {
    const SlowCase& c = GetParam();
    std::vector<RawClient> clients;
    for (int a = 0; a < c.addresses; ++a)
        for (unsigned i = 0; i < c.perAddress; ++i) {
            clients.emplace_back("127.0.0." + std::to_string(2 + a), host_->Port());
            clients.back().Send(Opening(c.behaviour));
        }
    Trickler trickler(clients, c.behaviour);

    HttpReply normal = Fetch("POST", host_->BaseUrl() + "/tollmere.dll/soap/normal", "ping");
    EXPECT_EQ(normal.status, 200) << normal.error;
    EXPECT_EQ(normal.body, "soap|POST|/soap/normal|||pool|http|127.0.0.1|ping");

    // Connections beyond the per-address limit are refused at once; the
    // others are still held when the normal client has its answer.
    const unsigned held = std::min(c.perAddress, kPerAddress) * c.addresses;
    EXPECT_EQ(ClosedOnceAnswered(clients, clients.size() - held), clients.size() - held);

    // The deadline then closes every one of them, trickling or not, well
    // before the 30 s of silence that would close the idle ones.
    for (auto& client : clients) EXPECT_TRUE(client.ClosedWithin(std::chrono::seconds(kDeadlineSeconds + 6)));
    HttpReply after = Fetch("GET", host_->BaseUrl() + "/tollmere.dll/ws");
    EXPECT_EQ(after.status, 200) << after.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowClients, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

// The limit counts open connections: an address whose connections close may
// open as many again, and another address is never counted with it.
TEST(PerAddressLimit, PlacesComeBackAsConnectionsClose) {
    TIsapiHost host(LimitedHostOptions(20));
    host.Start();
    auto open = [&](const char* source, unsigned count) {
        std::vector<RawClient> clients;
        for (unsigned i = 0; i < count; ++i) clients.emplace_back(source, host.Port());
        EXPECT_EQ(Fetch("GET", host.BaseUrl() + "/tollmere.dll/ws").status, 200);
        unsigned closed = ClosedOnceAnswered(clients, count > kPerAddress ? count - kPerAddress : 0);
        return std::make_pair(std::move(clients), closed);
    };

    for (int round = 0; round < 3; ++round) {
        auto [clients, closed] = open("127.0.0.2", kPerAddress + 1);
        EXPECT_EQ(closed, 1u) << "round " << round;
        auto [others, othersClosed] = open("127.0.0.3", kPerAddress);
        EXPECT_EQ(othersClosed, 0u) << "round " << round;
        clients.clear();
        others.clear();
    }
}

// A client that closes in the middle of its body gives its place back at
// once, not at a deadline: even when its last bytes and its close reach the
// host together, as they do when many clients come and go.
TEST(PerAddressLimit, PlacesComeBackAtOnceFromClientsThatCloseMidBody) {
    constexpr int kAddresses = 8, kClosersEach = 8, kClosings = 150;
    TIsapiHost host(LimitedHostOptions(60));  // no deadline gives the places back meanwhile
    host.Start();
    auto source = [](int a) { return "127.0.0." + std::to_string(20 + a); };

    std::vector<std::thread> closers;
    for (int c = 0; c < kAddresses * kClosersEach; ++c)
        closers.emplace_back([&, a = c % kAddresses] {
            for (int i = 0; i < kClosings; ++i) {
                RawClient client(source(a), host.Port());
                client.Send("POST /tollmere.dll/soap/half HTTP/1.1\r\nHost: a\r\nContent-Length: 40000\r\n\r\n" +
                            std::string(20000, 'x'));
            }
        });
    for (auto& closer : closers) closer.join();

    // Every address may hold its full number of connections again well
    // before the 30 s of silence after which the server would close the rest.
    for (int a = 0; a < kAddresses; ++a) {
        unsigned closed = kPerAddress;
        for (int attempt = 0; attempt < 10 && closed > 0; ++attempt) {
            std::vector<RawClient> clients;
            for (unsigned i = 0; i < kPerAddress; ++i) clients.emplace_back(source(a), host.Port());
            std::this_thread::sleep_for(300ms);
            closed = 0;
            for (auto& client : clients) closed += client.ClosedWithin(0ms);
        }
        EXPECT_EQ(closed, 0u) << source(a);
    }
}

// A client whose connections have ended, by its own close or by their
// deadline, may open as many again at once: the host counts what is open,
// not what it has not yet tidied away.
TEST(PerAddressLimit, EndedConnectionsLeaveRoomAtOnce) {
    TIsapiHost host(LimitedHostOptions(kDeadlineSeconds));
    host.Start();
    const auto wait = std::chrono::seconds(kDeadlineSeconds + 6);
    // Opens kPerAddress connections from `source` and asks one request on
    // each; those answered stay open and idle, held by the host.
    auto open = [&](const char* source, unsigned& answered) {
        std::vector<RawClient> clients;
        for (unsigned i = 0; i < kPerAddress; ++i) clients.emplace_back(source, host.Port());
        answered = 0;
        for (auto& client : clients) {
            client.Send("GET /tollmere.dll/ws HTTP/1.1\r\nHost: a\r\n\r\n");
            answered += client.ReadAnswer(wait).starts_with("HTTP/1.1 200");
        }
        return clients;
    };

    const struct {
        const char* name;
        const char* source;
        bool byDeadline;  // else the client closes them
    } endings[] = {{"closed by the client", "127.0.0.40", false}, {"closed at the deadline", "127.0.0.41", true}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        for (int round = 0; round < 3; ++round) {
            unsigned answered = 0;
            std::vector<RawClient> clients = open(ending.source, answered);
            EXPECT_EQ(answered, kPerAddress) << "round " << round << ", after the last round's clients closed";
            if (ending.byDeadline) {
                for (auto& client : clients) ASSERT_TRUE(client.ClosedWithin(wait));
            }
            clients.clear();
            clients = open(ending.source, answered);
            EXPECT_EQ(answered, kPerAddress) << "round " << round;
        }
    }
}

// The place of a connection whose request the module is working on is not
// given back when its client goes: closing and reconnecting lets no address
// have more requests worked on at once than its limit.
TEST(PerAddressLimit, RequestsUnderWayKeepTheirPlacesWhenTheirClientsGo) {
    TempFolder folder;
    const std::string gate = folder.Path("gate");
    TIsapiHost host(LimitedHostOptions(kDeadlineSeconds));
    host.Start();
    std::atomic<unsigned> held{0};
    SetDebugOutputListener([&](std::string_view message) { held += message == "BeforeDispatch /hold"; });
    struct Release {  // before the host stops, the module lets its requests go
        const std::string& gate;
        ~Release() {
            SetDebugOutputListener({});
            WriteText(gate, "");
        }
    } release{gate};

    {
        std::vector<RawClient> clients;
        for (unsigned i = 0; i < kPerAddress; ++i) {
            clients.emplace_back("127.0.0.42", host.Port());
            clients.back().Send("GET /tollmere.dll/hold?gate=" + gate + " HTTP/1.1\r\nHost: a\r\n\r\n");
        }
        for (int i = 0; i < 300 && held < kPerAddress; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_EQ(held, kPerAddress);
    }
    RawClient late("127.0.0.42", host.Port());
    late.Send("GET /tollmere.dll/ws HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_EQ(late.ReadAnswer(std::chrono::seconds(kDeadlineSeconds + 6)), "");
}
