/*
 * Serves ISAPI requests on a fixed set of threads. HttpExtensionProc queues the control block
 * under the shared State lock, starts every thread on first use, wakes one idle thread and answers
 * pending. Each thread pops a request, passes a wakeup on when more remain, runs the handler and
 * then ends the session. Stop queues one null per thread, releases the sleepers and waits up to
 * stopWait for the running count to reach zero, joining the threads when it does and detaching
 * them otherwise. Every thread holds its own shared_ptr to State, so a detached thread keeps State
 * alive after the pool object is gone.
 */
#include "isapi_thread_pool.h"

#include <pthread.h>

#include "idle_stack.h"
#include "thread_annotations.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

using namespace platform::idlestack;

namespace platform::webbroker {

namespace {
// Set by each pool thread when it starts; OnPoolThread reads it on the calling thread.
thread_local bool onPoolThread = false;
}

// Shared with the threads, so one left running after a stop still finds it.
struct TISAPIThreadPool::State {
    PoolMutex lock;
    std::condition_variable_any ended;
    std::deque<EXTENSION_CONTROL_BLOCK*> queue GUARDED_BY(lock);  // nullptr: stop message
    IdleStack idle GUARDED_BY(lock);
    // Threads started and not yet finished; Stop waits for zero.
    int running GUARDED_BY(lock) = 0;
    Handler handler;  // set before the threads start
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

void TISAPIThreadPool::Start() REQUIRES(state_->lock) {
    started_ = true;
    // All threads are made at once, on the first request; none are added later.
    for (int i = 0; i < limits_.threads; ++i) {
        // Waits through std::unique_lock, which the lock analysis cannot follow.
        threads_.emplace_back([state = state_]() NO_THREAD_SAFETY_ANALYSIS {
            onPoolThread = true;
            // Linux limits thread names to 15 characters; "isapi-pool" fits.
            pthread_setname_np(pthread_self(), "isapi-pool");
            IdleStack::Sleeper self;
            for (;;) {
                EXTENSION_CONTROL_BLOCK* ecb;
                IdleStack::Sleeper* next = nullptr;
                {
                    std::unique_lock guard(state->lock);
                    while (state->queue.empty()) state->idle.Sleep(self, guard);
                    ecb = state->queue.front();
                    state->queue.pop_front();
                    // When requests remain after this pop, one more idle thread is taken and
                    // woken, so a burst wakes threads one after another.
                    if (!state->queue.empty()) next = state->idle.Take();
                }
                Wake(next);
                // A nullptr is the stop message: the thread leaves without calling the handler.
                if (!ecb) break;
                // The caller's identity would be taken on here; Linux hosts
                // run every request as the server's own user, so there is none.
                try {
                    // Errors from the handler are swallowed, and the session is still ended below
                    // so the server is not left waiting on it.
                    state->handler(ecb);
                } catch (...) {
                    // Nobody is left to tell: the request has been answered pending.
                }
                try {
                    EndSession(ecb);
                } catch (...) {
                }
            }
            // Decremented and notified under the lock, so Stop's predicate wait cannot miss the
            // change.
            std::lock_guard guard(state->lock);
            --state->running;
            state->ended.notify_all();
        });
        // Counted only after emplace_back has made the thread, so a failure to create one does not
        // leave the count too high.
        ++state_->running;
    }
}

DWORD TISAPIThreadPool::HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    try {
        IdleStack::Sleeper* sleeper = nullptr;
        {
            std::lock_guard guard(state_->lock);
            // After Stop, or for a null block (which a thread would read as a stop message), the
            // request is refused.
            if (stopped_ || !ecb) return HSE_STATUS_ERROR;
            if (!started_) Start();
            state_->queue.push_back(ecb);
            // The idle thread is chosen under the lock and woken only after the lock is released.
            sleeper = state_->idle.Take();
        }
        Wake(sleeper);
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
        // One null per thread created; when no request ever came, threads_ is empty and the wait
        // below ends at once.
        for (size_t i = 0; i < threads_.size(); ++i) state_->queue.push_back(nullptr);
        state_->idle.ReleaseAll();
    }
    bool allEnded;
    {
        std::unique_lock guard(state_->lock);
        auto allIdle = [&]() REQUIRES(state_->lock) { return state_->running == 0; };
        // wait_for with a predicate answers false when stopWait runs out with threads still
        // running.
        allEnded = state_->ended.wait_for(guard, limits_.stopWait, allIdle);
    }
    for (auto& thread : threads_) {
        // Joining only when all have ended keeps Stop bounded by stopWait; the detached threads
        // keep State alive through their own copy.
        if (allEnded) thread.join();
        else thread.detach();
    }
    threads_.clear();
    return allEnded;
}

}  // namespace platform::webbroker
