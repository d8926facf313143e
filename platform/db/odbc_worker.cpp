#include "odbc_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::db {

// Shared with the thread, which may outlive the worker object.
struct OdbcWorker::State {
    std::mutex lock;
    std::condition_variable changed;
    // State below is protected by lock.
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    bool gaveUp = false;  // a caller stopped waiting for a call that still runs
};

OdbcWorker::OdbcWorker() : state_(std::make_shared<State>()), thread_([state = state_] { Serve(state); }) {}

OdbcWorker::~OdbcWorker() {
    bool gaveUp = false;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->stopping = true;
        gaveUp = state_->gaveUp;
    }
    state_->changed.notify_all();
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

void OdbcWorker::Run(const std::string& what, int seconds, std::function<void()> work) {
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
    };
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

void OdbcWorker::Serve(const std::shared_ptr<State>& state) {
    std::unique_lock<std::mutex> lock(state->lock);
    for (;;) {
        state->changed.wait(lock, [&] { return !state->queue.empty() || state->stopping; });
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
