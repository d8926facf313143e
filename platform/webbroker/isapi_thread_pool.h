// The worker threads behind HttpExtensionProc: requests are queued and
// answered pending, then served by a pool thread that ends the session.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "isapi.h"

namespace platform::webbroker {

class TISAPIThreadPool {
public:
    struct Limits {
        int threads = 25;
        std::chrono::milliseconds stopWait{120000};  // longest wait for the threads at stop
        std::chrono::milliseconds settle{2000};      // pause after the stop before unloading
    };
    using Handler = std::function<void(EXTENSION_CONTROL_BLOCK*)>;

    explicit TISAPIThreadPool(Handler handler) : TISAPIThreadPool(std::move(handler), Limits{}) {}
    TISAPIThreadPool(Handler handler, Limits limits);
    ~TISAPIThreadPool();
    TISAPIThreadPool(const TISAPIThreadPool&) = delete;
    TISAPIThreadPool& operator=(const TISAPIThreadPool&) = delete;

    // Queues the request (the first one starts the threads): HSE_STATUS_PENDING,
    // or HSE_STATUS_ERROR when it cannot be queued.
    DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb);
    // One stop message per thread, then a wait of at most stopWait; answers
    // whether every thread ended. Threads still busy are left to finish alone.
    bool Stop();

    const Limits& GetLimits() const { return limits_; }
    // Whether the calling thread is a pool thread.
    static bool OnPoolThread();

private:
    struct State;
    void Start();

    Limits limits_;
    std::shared_ptr<State> state_;
    // Guarded by state_->lock until stopped_ is set; Stop alone uses them then.
    std::vector<std::thread> threads_;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace platform::webbroker
