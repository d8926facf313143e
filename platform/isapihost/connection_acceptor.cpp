/*
 * One thread polls the nonblocking listening socket together with an eventfd. Each accepted socket
 * must win a slot under the global cap and, when a per-address limit is set, a place for its
 * address before HandOver receives it. The server reports through Closed when a connection ends
 * and through Busy while it works on a request. Closed, Busy and TakeSlot all take the one mutex
 * that guards the open count and places_. Stop writes the eventfd and joins the thread.
 */
#include "connection_acceptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace platform::isapihost {

TConnectionAcceptor::TConnectionAcceptor(int listenFd, unsigned maxPerAddress, unsigned maxOpen)
    : listenFd_(listenFd), maxOpen_(maxOpen) {
    if (maxPerAddress > 0) places_ = std::make_unique<TAddressPlaces>(maxPerAddress);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) throw std::runtime_error("cannot make the acceptor's stop signal");
    // Nonblocking, so the inner loop drains the backlog until accept4 fails with EAGAIN and never
    // blocks the thread past a stop signal.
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
    // The write is retried on EINTR so the wake-up reaches the thread before join waits on it.
    while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void TConnectionAcceptor::Closed(int fd) {
    std::lock_guard guard(lock_);
    if (open_ > 0) --open_;  // never below none
    if (places_) places_->Closed(fd);
}

void TConnectionAcceptor::Busy(int fd, const sockaddr* address, bool busy) {
    std::lock_guard guard(lock_);
    if (places_) places_->Busy(fd, address, busy);
}

void TConnectionAcceptor::Accept() {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop signal wins over pending connections, which stay in the backlog.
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
    if (places_ && !places_->Take(fd, address)) return false;
    ++open_;
    return true;
}

void TConnectionAcceptor::Admit(int fd, const sockaddr* address, socklen_t length) {
    // Refused here, nothing was counted, so closing the socket is all that is needed.
    if (!TakeSlot(fd, address)) {
        close(fd);
        return;
    }
    if (handOver_(fd, address, length)) return;
    // HandOver has closed the connection and answered false, so its slot and address place are
    // given back.
    Closed(fd);
}

}  // namespace platform::isapihost
