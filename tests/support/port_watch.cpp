/*
 * Listens on the given port at a random 127.x.y.z address. It collects every byte each connection
 * sends into one string under the mutex, and counts connections atomically.
 */
#include "port_watch.h"

#include <random>
#include <stdexcept>

PortWatch::PortWatch(int port) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> part(1, 254);
    // Up to 100 random addresses are tried, and the loop stops once one constructs. Each octet is
    // drawn from 1 to 254, so none is 0 or 255.
    for (int attempt = 0; attempt < 100 && !server_; ++attempt) {
        const std::string host = "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + "." +
                                 std::to_string(part(random));
        try {
            server_ = std::make_unique<LoopbackServer>(
                [this](int fd, const std::atomic<bool>& stop) { Watch(fd, stop); }, host, port);
        } catch (const std::runtime_error&) {
            // taken on this address: another one
        }
    }
    if (!server_) throw std::runtime_error("PortWatch: no loopback address is free on port " + std::to_string(port));
}

std::string PortWatch::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void PortWatch::Watch(int fd, const std::atomic<bool>& stop) {
    ++connections_;
    ReadUntilClosed(fd, stop, [this](std::string_view bytes) {
        std::lock_guard lock(mutex_);
        received_.append(bytes);
    });
    while (!stop) Pause(std::chrono::milliseconds(20), stop);
}
