// The places of one client address: a connection's place comes back when
// its client goes, unless a request of it is being worked on.
#include "address_places.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

using namespace platform::isapihost;

namespace {

// A connected pair of stream sockets: the server's end, held by the places,
// and the client's, which the test closes when the client goes.
class Connection {
public:
    Connection() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair failed");
        server_ = ends[0];
        client_ = ends[1];
    }
    ~Connection() {
        close(server_);
        ClientGoes();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return server_; }
    void ClientGoes() {
        if (client_ >= 0) close(client_);
        client_ = -1;
    }

private:
    int server_ = -1;
    int client_ = -1;
};

class AddressPlaces : public testing::Test {
protected:
    static constexpr unsigned kLimit = 2;
    TAddressPlaces places{kLimit};
    std::deque<Connection> connections;
    sockaddr_in address{};

    AddressPlaces() {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7f000002);
    }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&address); }
    // A new connection from the address, and whether it was given a place.
    std::pair<Connection*, bool> Open() {
        Connection& connection = connections.emplace_back();
        return {&connection, places.Take(connection.Fd(), Address())};
    }
};

}  // namespace

TEST_F(AddressPlaces, AConnectionWhoseClientHasGoneGivesItsPlaceBackOnce) {
    auto [a, aTaken] = Open();
    auto [b, bTaken] = Open();
    ASSERT_TRUE(aTaken && bTaken);
    EXPECT_FALSE(Open().second);

    a->ClientGoes();
    EXPECT_TRUE(Open().second);
    places.Closed(a->Fd());  // the server closes it later: no second place
    EXPECT_FALSE(Open().second);
}

TEST_F(AddressPlaces, AConnectionWorkedOnKeepsItsPlaceTillItsAnswer) {
    auto [a, aTaken] = Open();
    Open();
    places.Busy(a->Fd(), Address(), true);
    a->ClientGoes();
    EXPECT_FALSE(Open().second);

    places.Busy(a->Fd(), Address(), false);
    EXPECT_TRUE(Open().second);
}

TEST_F(AddressPlaces, AConnectionWhoseRequestReachesTheModuleAfterItsClientWentTakesItsPlaceAgain) {
    auto [a, aTaken] = Open();
    Open();
    a->ClientGoes();
    auto [c, cTaken] = Open();
    ASSERT_TRUE(cTaken);  // in a's place

    places.Busy(a->Fd(), Address(), true);  // three places now, one beyond the limit
    places.Closed(c->Fd());
    EXPECT_FALSE(Open().second);
    places.Busy(a->Fd(), Address(), false);
    EXPECT_TRUE(Open().second);
}
