#include "debug_output.h"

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

}  // namespace

void OutputDebugString(std::string_view message) {
    std::lock_guard guard(ListenerLock());
    if (Listener())
        Listener()(message);
}

void SetDebugOutputListener(DebugOutputListener listener) {
    std::lock_guard guard(ListenerLock());
    Listener() = std::move(listener);
}
