// The host's own worker threads: they make every call into the module, so
// no call of the module ever runs on a thread that reads or writes sockets.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform::isapihost {

class TIsapiHostWorkers {
public:
    explicit TIsapiHostWorkers(int threads);
    ~TIsapiHostWorkers();
    TIsapiHostWorkers(const TIsapiHostWorkers&) = delete;
    TIsapiHostWorkers& operator=(const TIsapiHostWorkers&) = delete;

    // Queues a job for the next free thread.
    void Post(std::function<void()> job);
    // Runs the jobs already queued, then ends the threads; a thread still
    // busy after `wait` is left to finish alone. Later calls do nothing.
    void Stop(std::chrono::milliseconds wait);

private:
    struct State;
    std::shared_ptr<State> state_;  // shared: a thread left running still finds it
    std::vector<std::thread> threads_;
};

}  // namespace platform::isapihost
