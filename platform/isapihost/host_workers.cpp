/*
 * A fixed pool of threads runs posted jobs taken from the front of a shared deque. The state lives
 * behind a shared_ptr that every thread holds, so a thread that Stop detaches keeps its state
 * after the pool is gone. Idle threads sleep on an IdleStack; Post wakes one, and a worker that
 * leaves more jobs behind wakes another, chaining the wakes.
 */
#include "host_workers.h"

#include <pthread.h>

#include "idle_stack.h"
#include "thread_annotations.h"

#include <condition_variable>
#include <deque>
#include <mutex>

using namespace platform::idlestack;

namespace platform::isapihost {

struct TIsapiHostWorkers::State {
    PoolMutex lock;
    std::condition_variable_any ended;
    std::deque<std::function<void()>> jobs GUARDED_BY(lock);
    IdleStack idle GUARDED_BY(lock);
    int running GUARDED_BY(lock) = 0;
    bool stopping GUARDED_BY(lock) = false;

    // Waits through std::unique_lock, which the lock analysis cannot follow.
    void Work() NO_THREAD_SAFETY_ANALYSIS {
        pthread_setname_np(pthread_self(), "isapi-worker");
        IdleStack::Sleeper self;
        for (;;) {
            std::function<void()> job;
            IdleStack::Sleeper* next = nullptr;
            {
                std::unique_lock guard(lock);
                while (jobs.empty() && !stopping) idle.Sleep(self, guard);
                // A thread leaves only when the deque is empty, so jobs queued before Stop still
                // run.
                if (jobs.empty()) break;
                job = std::move(jobs.front());
                jobs.pop_front();
                if (!jobs.empty()) next = idle.Take();
            }
            // The wake comes after the lock is released, and the job runs without it, so other
            // workers can take jobs meanwhile.
            Wake(next);
            job();
        }
        std::lock_guard guard(lock);
        --running;
        ended.notify_all();
    }
};

TIsapiHostWorkers::TIsapiHostWorkers(int threads) : state_(std::make_shared<State>()) {
    std::lock_guard guard(state_->lock);
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([state = state_] { state->Work(); });
        // The lock is held until every thread is counted, so no worker can lower running before it
        // reaches the full count.
        ++state_->running;
    }
}

// Waits up to 24 hours; any thread still running then is detached.
TIsapiHostWorkers::~TIsapiHostWorkers() { Stop(std::chrono::hours(24)); }

void TIsapiHostWorkers::Post(std::function<void()> job) {
    IdleStack::Sleeper* sleeper = nullptr;
    {
        std::lock_guard guard(state_->lock);
        state_->jobs.push_back(std::move(job));
        sleeper = state_->idle.Take();
    }
    Wake(sleeper);
}

// Waits through std::unique_lock, which the lock analysis cannot follow.
void TIsapiHostWorkers::Stop(std::chrono::milliseconds wait) NO_THREAD_SAFETY_ANALYSIS {
    bool allEnded;
    {
        std::unique_lock guard(state_->lock);
        // A second Stop returns here, since the first one cleared threads_.
        if (threads_.empty()) return;
        state_->stopping = true;
        state_->idle.ReleaseAll();
        auto allIdle = [this]() REQUIRES(state_->lock) { return state_->running == 0; };
        allEnded = state_->ended.wait_for(guard, wait, allIdle);
    }
    for (auto& thread : threads_) {
        // Threads are joined only if all of them ended in time; otherwise they are detached and
        // keep their own reference to State.
        if (allEnded) thread.join();
        else thread.detach();
    }
    threads_.clear();
}

}  // namespace platform::isapihost
