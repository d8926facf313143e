#include "address_places.h"

#include <netinet/in.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <stdexcept>

namespace platform::isapihost {

namespace {

// The address alone, without the port: one client may open many connections.
std::string AddressKey(const sockaddr* address) {
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return std::string(reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return std::string(reinterpret_cast<const char*>(&in6->sin6_addr), sizeof in6->sin6_addr);
    }
    return {};
}

}  // namespace

TAddressPlaces::TAddressPlaces(unsigned limit) : limit_(limit) {
    ended_ = epoll_create1(EPOLL_CLOEXEC);
    if (ended_ < 0) throw std::runtime_error("cannot make the epoll set that counts connections by address");
}

TAddressPlaces::~TAddressPlaces() { close(ended_); }

// Each connection is watched for its end once (edge-triggered): only those
// that have ended since are read at the limit, however many an address holds.
// A descriptor leaves the set by itself when the server closes it.
bool TAddressPlaces::Take(int fd, const sockaddr* address) {
    std::string key = AddressKey(address);
    if (taken_[key] >= limit_) TakeBackEnded();
    unsigned& taken = taken_[key];
    if (taken >= limit_) return false;
    ++taken;
    held_[fd] = Held{key};
    epoll_event watch{};
    watch.events = EPOLLRDHUP | EPOLLET;
    watch.data.fd = fd;
    epoll_ctl(ended_, EPOLL_CTL_ADD, fd, &watch);
    return true;
}

void TAddressPlaces::Closed(int fd) {
    auto held = held_.find(fd);
    if (held != held_.end()) GiveBack(held);  // not there when its place came back earlier
}

void TAddressPlaces::Busy(int fd, const sockaddr* address, bool busy) {
    auto held = held_.find(fd);
    if (held == held_.end()) {
        if (!busy) return;
        // Its client had gone before the request reached the module.
        std::string key = AddressKey(address);
        ++taken_[key];
        held_[fd] = Held{key, true, true};
        return;
    }
    held->second.busy = busy;
    if (!busy && held->second.gone) GiveBack(held);
}

void TAddressPlaces::TakeBackEnded() {
    epoll_event events[64];
    int count;
    while ((count = epoll_wait(ended_, events, 64, 0)) > 0)
        for (int i = 0; i < count; ++i) {
            auto held = held_.find(events[i].data.fd);
            if (held == held_.end()) continue;
            held->second.gone = true;
            if (!held->second.busy) GiveBack(held);
        }
}

void TAddressPlaces::GiveBack(std::unordered_map<int, Held>::iterator held) {
    auto taken = taken_.find(held->second.address);
    if (taken != taken_.end() && --taken->second == 0) taken_.erase(taken);
    held_.erase(held);
}

}  // namespace platform::isapihost
