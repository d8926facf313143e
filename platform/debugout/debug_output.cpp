#include "debug_output.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex& ListenerLock() {
    static std::mutex lock;
    return lock;
}

DebugOutputListener& Listener() {
    static DebugOutputListener listener;
    return listener;
}

// Read without the lock: with nobody listening, which is the rule in
// production, busy threads writing their traces do not queue on it.
std::atomic<bool>& Attached() {
    static std::atomic<bool> attached{false};
    return attached;
}

}  // namespace

bool DebugOutputListened() { return Attached().load(std::memory_order_acquire); }

void OutputDebugString(std::string_view message) {
    if (!DebugOutputListened()) return;
    std::lock_guard guard(ListenerLock());
    if (Listener())
        Listener()(message);
}

void SetDebugOutputListener(DebugOutputListener listener) {
    std::lock_guard guard(ListenerLock());
    Listener() = std::move(listener);
    Attached().store(static_cast<bool>(Listener()), std::memory_order_release);
}
