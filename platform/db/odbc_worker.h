// The thread that makes every driver call of one ODBC connection, so that a
// caller stops waiting at its deadline even when the driver waits on: FreeTDS,
// once a statement times out, waits the time-out again for the server to
// confirm the cancel, and a log-in or statement may hang on a silent server.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "db_value.h"

namespace platform::db {

class OdbcWorker {
public:
    OdbcWorker();
    // Lets the queued work finish; a call still stuck in the driver is left to
    // finish on its own, with the rest of the queue, on the detached thread.
    ~OdbcWorker();
    OdbcWorker(const OdbcWorker&) = delete;
    OdbcWorker& operator=(const OdbcWorker&) = delete;

    // Runs `work` on the thread and answers its result, rethrowing its error.
    // After `seconds` (0: no limit) the caller stops waiting: EDatabaseError
    // "<what>: Timeout expired: ...", and from then on every call fails at
    // once, since the connection is still busy with the call given up. That
    // call goes on alone, so `work` must own or share everything it touches.
    template <class Result>
    Result Call(const std::string& what, int seconds, std::function<Result()> work) {
        auto result = std::make_shared<std::optional<Result>>();
        Run(what, seconds, [result, work = std::move(work)] { result->emplace(work()); });
        return std::move(**result);
    }

    // Queues `work` (releasing handles, mostly; it must not throw) behind all
    // earlier work and returns at once.
    void Post(std::function<void()> work);

private:
    struct State;
    static void Serve(const std::shared_ptr<State>& state);
    void Run(const std::string& what, int seconds, std::function<void()> work);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform::db
