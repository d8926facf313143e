/*
 * Runs queued closures one at a time on its own thread and lets a caller wait for one with a
 * deadline. Run posts a closure that records its result or exception under the shared lock, then
 * waits on the condition variable. On time-out it marks the state given up, so later calls fail at
 * once. Serve runs each closure off the lock. The destructor sets stopping, then joins, or
 * detaches once a call was given up; the thread keeps State alive through its own reference.
 */
#include "odbc_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "thread_annotations.h"

namespace platform::db {

// Shared with the thread, which may outlive the worker object.
struct OdbcWorker::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue GUARDED_BY(lock);
    bool stopping GUARDED_BY(lock) = false;
    bool gaveUp GUARDED_BY(lock) = false;  // a caller stopped waiting for a call that still runs
};

// state_ is declared before thread_, so it is set before the lambda copies it.
OdbcWorker::OdbcWorker() : state_(std::make_shared<State>()), thread_([state = state_] { Serve(state); }) {}

OdbcWorker::~OdbcWorker() {
    bool gaveUp = false;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->stopping = true;
        gaveUp = state_->gaveUp;
    }
    state_->changed.notify_all();
    // Joining would block on the stuck call; once detached, the thread drains the queue and
    // returns when it finds it empty and stopping set.
    if (gaveUp) thread_.detach();
    else thread_.join();
}

void OdbcWorker::Post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->queue.push_back(std::move(work));
    }
    state_->changed.notify_all();
}

// Waits through std::unique_lock, which the lock analysis cannot follow.
void OdbcWorker::Run(const std::string& what, int seconds, std::function<void()> work) NO_THREAD_SAFETY_ANALYSIS {
    struct Outcome {  // guarded by state_->lock
        bool done = false;
        std::exception_ptr error;
    };
    // Shared, so the closure can still write here after a timed-out caller has thrown and left.
    auto outcome = std::make_shared<Outcome>();
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->gaveUp)
            throw EDatabaseError(what + ": the connection was given up after an earlier time-out");
    }
    Post([state = state_, outcome, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Setting done under the lock means the waiter, which checks it under the same lock,
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> guard(state->lock);
        outcome->error = error;
        outcome->done = true;
        state->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(state_->lock);
    auto done = [&] { return outcome->done; };
    if (seconds <= 0) {
        state_->changed.wait(lock, done);
    } else if (!state_->changed.wait_for(lock, std::chrono::seconds(seconds), done)) {
        state_->gaveUp = true;
        throw EDatabaseError(what + ": Timeout expired: the database server did not answer within " +
                             std::to_string(seconds) + " s");
    }
    lock.unlock();
    if (outcome->error) std::rethrow_exception(outcome->error);
}

// Waits through std::unique_lock, which the lock analysis cannot follow.
void OdbcWorker::Serve(const std::shared_ptr<State>& state) NO_THREAD_SAFETY_ANALYSIS {
    std::unique_lock<std::mutex> lock(state->lock);
    auto called = [&]() REQUIRES(state->lock) { return !state->queue.empty() || state->stopping; };
    for (;;) {
        state->changed.wait(lock, called);
        // Stopping ends the loop only once the queue is empty, so work queued before the
        // destructor still runs.
        if (state->queue.empty()) return;
        std::function<void()> work = std::move(state->queue.front());
        state->queue.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // what it held (handles) is released here, off the lock
        lock.lock();
    }
}

}  // namespace platform::db
