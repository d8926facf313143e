#include "connection_acceptor.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

TConnectionAcceptor::TConnectionAcceptor(int listenFd, unsigned maxPerAddress, unsigned maxOpen)
    : listenFd_(listenFd), maxPerAddress_(maxPerAddress), maxOpen_(maxOpen) {
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) throw std::runtime_error("cannot make the acceptor's stop signal");
    fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
}

void TConnectionAcceptor::Start(HandOver handOver) {
    handOver_ = std::move(handOver);
    thread_ = std::thread([this] { Accept(); });
}

TConnectionAcceptor::~TConnectionAcceptor() {
    Stop();
    close(stopFd_);
}

void TConnectionAcceptor::Stop() {
    if (!thread_.joinable()) return;
    uint64_t one = 1;
    while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void TConnectionAcceptor::Closed(int fd, const sockaddr* address) {
    std::lock_guard guard(lock_);
    if (open_ > 0) --open_;  // never below none
    if (maxPerAddress_ == 0) return;
    auto found = perAddress_.find(AddressKey(address));
    if (found == perAddress_.end()) return;
    std::erase_if(found->second, [fd](const Held& held) { return held.fd == fd; });  // gone already when reclaimed
    if (found->second.empty()) perAddress_.erase(found);
}

// A connection whose place was reclaimed while its request was still on its
// way in takes its place again, beyond the limit if need be: the limit then
// holds off the address's next connections instead.
void TConnectionAcceptor::Busy(int fd, const sockaddr* address, bool busy) {
    std::lock_guard guard(lock_);
    if (maxPerAddress_ == 0) return;
    std::string key = AddressKey(address);
    std::vector<Held>& held = perAddress_[key];
    auto found = std::find_if(held.begin(), held.end(), [fd](const Held& h) { return h.fd == fd; });
    if (found != held.end()) found->busy = busy;
    else if (busy) held.push_back({fd, true});
    if (held.empty()) perAddress_.erase(key);
}

void TConnectionAcceptor::Accept() {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents) return;
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                Admit(fd, reinterpret_cast<sockaddr*>(&address), length);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection waits in the
            // backlog until some close, rather than this thread spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;  // EAGAIN: all taken
        }
    }
}

bool TConnectionAcceptor::TakeSlot(int fd, const sockaddr* address) {
    std::lock_guard guard(lock_);
    if (open_ >= maxOpen_) return false;
    if (maxPerAddress_ > 0) {
        std::vector<Held>& held = perAddress_[AddressKey(address)];
        if (held.size() >= maxPerAddress_) Reclaim(held);
        if (held.size() >= maxPerAddress_) return false;
        held.push_back({fd, false});
    }
    ++open_;
    return true;
}

// The server closes a connection only some time after its client has gone,
// later still on a busy machine, and the client may have opened new ones
// meanwhile. So at the limit, a connection whose client has gone, or that the
// host has shut at its deadline, gives its place back at once unless the
// server works on a request of it; its descriptor still counts towards the
// global cap till the server closes it. Called with the lock held, so none of
// these connections is closed and its descriptor reused meanwhile.
void TConnectionAcceptor::Reclaim(std::vector<Held>& held) {
    std::vector<pollfd> watches;
    for (const Held& h : held) watches.push_back({h.fd, POLLRDHUP, 0});
    if (poll(watches.data(), watches.size(), 0) <= 0) return;
    for (size_t i = held.size(); i-- > 0;)
        if (!held[i].busy && (watches[i].revents & (POLLRDHUP | POLLHUP | POLLERR))) held.erase(held.begin() + i);
}

void TConnectionAcceptor::Admit(int fd, const sockaddr* address, socklen_t length) {
    if (!TakeSlot(fd, address)) {
        close(fd);
        return;
    }
    if (handOver_(fd, address, length)) return;
    Closed(fd, address);
}

}  // namespace platform::isapihost
