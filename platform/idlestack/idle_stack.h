// The idle threads of a worker pool: a job wakes the thread that went idle
// last (its stack still in cache), and only one thread is waking at a time.
#pragma once

#include <mutex>
#include <semaphore>
#include <vector>

// Every member is called with the pool's own lock held. A waking thread takes
// the pool's queue and wakes the next only if jobs are left behind it, so a
// burst of short jobs costs one wake-up, not one each.
class IdleStack {
public:
    // One per pool thread; it sleeps on its own semaphore, so exactly the
    // chosen thread wakes.
    struct Sleeper {
        std::binary_semaphore wake{0};
    };

    // Sleeps self until a job or a stop releases it; the lock is free meanwhile.
    void Sleep(Sleeper& self, std::unique_lock<std::mutex>& guard) {
        idle_.push_back(&self);
        guard.unlock();
        self.wake.acquire();  // whoever takes `self` off the stack releases it once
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
        for (Sleeper* sleeper : idle_) sleeper->wake.release();
        idle_.clear();
    }

private:
    std::vector<Sleeper*> idle_;  // the last one went idle last
    int waking_ = 0;              // released, not yet back under the lock
};

// Releases a sleeper taken under the lock, after the lock is free, so the
// woken thread does not block on it at once.
inline void Wake(IdleStack::Sleeper* sleeper) {
    if (sleeper) sleeper->wake.release();
}
