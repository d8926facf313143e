#include "host_workers.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <semaphore>

// A job goes to the thread that went idle last: its stack and the job's data
// are still in cache, and the threads idle longest stay asleep. Each idle
// thread sleeps on its own semaphore, so a post wakes exactly the one chosen.
// While one thread is waking, posts wake no other: the waking thread takes the
// queue, and wakes the next only if jobs are left behind it, so a burst of
// short jobs costs one wake-up, not one each.
struct TIsapiHostWorkers::State {
    struct Sleeper {
        std::binary_semaphore wake{0};
    };

    std::mutex lock;
    std::condition_variable ended;
    std::deque<std::function<void()>> jobs;
    std::vector<Sleeper*> idle;  // the last one went idle last
    int waking = 0;  // released, not yet back under the lock
    int running = 0;
    bool stopping = false;

    // Called with the lock held; the thread returned is to be released after it.
    Sleeper* TakeSleeper() {
        if (waking > 0 || idle.empty()) return nullptr;
        Sleeper* sleeper = idle.back();
        idle.pop_back();
        ++waking;
        return sleeper;
    }

    void Work() {
        pthread_setname_np(pthread_self(), "isapi-worker");
        Sleeper self;
        for (;;) {
            std::function<void()> job;
            Sleeper* next = nullptr;
            {
                std::unique_lock guard(lock);
                while (jobs.empty() && !stopping) {
                    idle.push_back(&self);
                    guard.unlock();
                    self.wake.acquire();  // whoever takes `self` off `idle` releases it once
                    guard.lock();
                    --waking;
                }
                if (jobs.empty()) break;
                job = std::move(jobs.front());
                jobs.pop_front();
                if (!jobs.empty()) next = TakeSleeper();
            }
            if (next) next->wake.release();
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
        ++state_->running;
    }
}

TIsapiHostWorkers::~TIsapiHostWorkers() { Stop(std::chrono::hours(24)); }

void TIsapiHostWorkers::Post(std::function<void()> job) {
    State::Sleeper* sleeper = nullptr;
    {
        std::lock_guard guard(state_->lock);
        state_->jobs.push_back(std::move(job));
        sleeper = state_->TakeSleeper();
    }
    if (sleeper) sleeper->wake.release();
}

void TIsapiHostWorkers::Stop(std::chrono::milliseconds wait) {
    bool allEnded;
    {
        std::unique_lock guard(state_->lock);
        if (threads_.empty()) return;
        state_->stopping = true;
        state_->waking += static_cast<int>(state_->idle.size());
        for (State::Sleeper* sleeper : state_->idle) sleeper->wake.release();
        state_->idle.clear();
        allEnded = state_->ended.wait_for(guard, wait, [this] { return state_->running == 0; });
    }
    for (auto& thread : threads_) {
        if (allEnded) thread.join();
        else thread.detach();
    }
    threads_.clear();
}
