#include "isapi_thread_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <semaphore>
#include <vector>

namespace {
thread_local bool onPoolThread = false;
}

// Shared with the threads, so one left running after a stop still finds it.
// A request goes to the thread that went idle last (still hot in cache); each
// idle thread sleeps on its own semaphore, so exactly the chosen one wakes.
// While one thread is waking, new requests wake no other: the waking thread
// takes the queue, and wakes the next only if requests are left behind it.
struct TISAPIThreadPool::State {
    struct Sleeper {
        std::binary_semaphore wake{0};
    };

    std::mutex lock;
    std::condition_variable ended;
    std::deque<EXTENSION_CONTROL_BLOCK*> queue;  // nullptr: stop message
    std::vector<Sleeper*> idle;                  // the last one went idle last
    int waking = 0;                              // released, not yet back under the lock
    int running = 0;
    Handler handler;

    // Called with the lock held; the thread returned is to be released after it.
    Sleeper* TakeSleeper() {
        if (waking > 0 || idle.empty()) return nullptr;
        Sleeper* sleeper = idle.back();
        idle.pop_back();
        ++waking;
        return sleeper;
    }
};

namespace {

void EndSession(EXTENSION_CONTROL_BLOCK* ecb) {
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr, nullptr);
}

}  // namespace

TISAPIThreadPool::TISAPIThreadPool(Handler handler, Limits limits)
    : limits_(limits), state_(std::make_shared<State>()) {
    state_->handler = std::move(handler);
}

TISAPIThreadPool::~TISAPIThreadPool() { Stop(); }

bool TISAPIThreadPool::OnPoolThread() { return onPoolThread; }

// Called with the state's lock held.
void TISAPIThreadPool::Start() {
    started_ = true;
    for (int i = 0; i < limits_.threads; ++i) {
        threads_.emplace_back([state = state_] {
            onPoolThread = true;
            State::Sleeper self;
            for (;;) {
                EXTENSION_CONTROL_BLOCK* ecb;
                State::Sleeper* next = nullptr;
                {
                    std::unique_lock guard(state->lock);
                    while (state->queue.empty()) {
                        state->idle.push_back(&self);
                        guard.unlock();
                        self.wake.acquire();  // whoever takes `self` off `idle` releases it once
                        guard.lock();
                        --state->waking;
                    }
                    ecb = state->queue.front();
                    state->queue.pop_front();
                    if (!state->queue.empty()) next = state->TakeSleeper();
                }
                if (next) next->wake.release();
                if (!ecb) break;
                // The caller's identity would be taken on here; Linux hosts
                // run every request as the server's own user, so there is none.
                try {
                    state->handler(ecb);
                } catch (...) {
                    // Nobody is left to tell: the request has been answered pending.
                }
                try {
                    EndSession(ecb);
                } catch (...) {
                }
            }
            std::lock_guard guard(state->lock);
            --state->running;
            state->ended.notify_all();
        });
        ++state_->running;
    }
}

DWORD TISAPIThreadPool::HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    try {
        State::Sleeper* sleeper = nullptr;
        {
            std::lock_guard guard(state_->lock);
            if (stopped_ || !ecb) return HSE_STATUS_ERROR;
            if (!started_) Start();
            state_->queue.push_back(ecb);
            sleeper = state_->TakeSleeper();
        }
        // Woken after the lock is free, the thread does not block on it at once.
        if (sleeper) sleeper->wake.release();
        return HSE_STATUS_PENDING;
    } catch (...) {
        return HSE_STATUS_ERROR;
    }
}

bool TISAPIThreadPool::Stop() {
    {
        std::lock_guard guard(state_->lock);
        if (stopped_) return true;
        stopped_ = true;
        for (size_t i = 0; i < threads_.size(); ++i) state_->queue.push_back(nullptr);
        state_->waking += static_cast<int>(state_->idle.size());
        for (State::Sleeper* sleeper : state_->idle) sleeper->wake.release();
        state_->idle.clear();
    }
    bool allEnded;
    {
        std::unique_lock guard(state_->lock);
        allEnded = state_->ended.wait_for(guard, limits_.stopWait, [&] { return state_->running == 0; });
    }
    for (auto& thread : threads_) {
        if (allEnded) thread.join();
        else thread.detach();
    }
    threads_.clear();
    return allEnded;
}
