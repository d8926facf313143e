// The idle threads of a worker pool: a job wakes the thread that went idle
// last (its stack still in cache), and only one thread is waking at a time.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "pool_mutex.h"

namespace platform::idlestack {

// Every member is called with the pool's own lock held. A waking thread takes
// the pool's queue and wakes the next only if jobs are left behind it, so a
// burst of short jobs costs one wake-up, not one each.
class IdleStack {
public:
    // One per pool thread; it waits on its own word, so exactly the chosen
    // thread wakes. It sleeps at once, with no spinning or yielding first:
    // the machine's cores are better left to the threads with work.
    class Sleeper {
    public:
        void Wait() {
            int expected = kOpen;
            if (state_.compare_exchange_strong(expected, kAsleep))
                while (state_.load() == kAsleep) Futex(FUTEX_WAIT_PRIVATE, kAsleep);
            state_.store(kOpen, std::memory_order_relaxed);
        }
        void Release() {
            if (state_.exchange(kReleased) == kAsleep) Futex(FUTEX_WAKE_PRIVATE, 1);
        }

    private:
        static constexpr int kOpen = 0, kReleased = 1, kAsleep = 2;

        void Futex(int op, int value) {
            syscall(SYS_futex, reinterpret_cast<int*>(&state_), op, value, nullptr, nullptr, 0);
        }

        std::atomic<int> state_{kOpen};
    };

    // Sleeps self until a job or a stop releases it; the lock is free meanwhile.
    void Sleep(Sleeper& self, std::unique_lock<PoolMutex>& guard) {
        idle_.push_back(&self);
        guard.unlock();
        self.Wait();  // whoever takes `self` off the stack releases it once
        guard.lock();
        --waking_;
    }

    // The thread to release once the lock is free, or null when one is
    // already waking or none is idle.
    Sleeper* Take() {
        if (waking_ > 0 || idle_.empty()) return nullptr;
        Sleeper* sleeper = idle_.back();
        idle_.pop_back();
        ++waking_;
        return sleeper;
    }

    // Wakes every idle thread, for a stop.
    void ReleaseAll() {
        waking_ += static_cast<int>(idle_.size());
        for (Sleeper* sleeper : idle_) sleeper->Release();
        idle_.clear();
    }

private:
    // Both guarded by the pool's lock, which its owner holds.
    std::vector<Sleeper*> idle_;  // the last one went idle last
    int waking_ = 0;              // released, not yet back under the lock
};

// Releases a sleeper taken under the lock, after the lock is free, so the
// woken thread does not block on it at once.
inline void Wake(IdleStack::Sleeper* sleeper) {
    if (sleeper) sleeper->Release();
}

}  // namespace platform::idlestack
