/*
 * Checks TISAPIThreadPool. It answers each request with HSE_STATUS_PENDING, runs the handler given
 * to it on a pool thread, and ends each session exactly once, even when the handler throws. Stop
 * serves what is already queued, then reports whether all threads ended within the wait limit.
 * Once stopped, the pool refuses new requests with HSE_STATUS_ERROR.
 */
#include "isapi_thread_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "test_connection.h"

using namespace platform::webbroker;
using namespace std::chrono_literals;

TEST(ISAPIThreadPool, AnswersPendingAndEndsEverySessionOnAPoolThread) {
    std::mutex lock;
    int served = 0;
    bool allOnPool = true;
    // The handler counts calls under a lock, because several pool threads call it at once, and
    // records whether every call ran on a pool thread.
    TISAPIThreadPool pool(
        [&](EXTENSION_CONTROL_BLOCK*) {
            std::lock_guard guard(lock);
            ++served;
            allOnPool = allOnPool && TISAPIThreadPool::OnPoolThread();
        },
        {4, 60s, 0ms});
    std::vector<std::unique_ptr<TestConnection>> connections;
    for (int i = 0; i < 50; ++i) {
        connections.push_back(std::make_unique<TestConnection>());
        // Each request is queued and answered as pending, not served on the caller's thread.
        EXPECT_EQ(pool.HttpExtensionProc(&connections.back()->ecb), static_cast<DWORD>(HSE_STATUS_PENDING));
    }
    EXPECT_TRUE(pool.Stop()) << "queued requests are served before the stop messages";
    EXPECT_EQ(served, 50);
    EXPECT_TRUE(allOnPool);
    EXPECT_FALSE(TISAPIThreadPool::OnPoolThread());
    // TestConnection counts how many times its session was ended; each must be ended exactly once.
    for (auto& connection : connections) EXPECT_EQ(connection->doneCount.load(), 1);
    TestConnection late;
    // Once the pool is stopped, a new request is refused at once.
    EXPECT_EQ(pool.HttpExtensionProc(&late.ecb), static_cast<DWORD>(HSE_STATUS_ERROR));
}

TEST(ISAPIThreadPool, ExceptionsInAPoolThreadAreDroppedAndTheSessionEnds) {
    // Every call throws, yet Stop still succeeds and each of the three sessions is still ended
    // once.
    TISAPIThreadPool pool([](EXTENSION_CONTROL_BLOCK*) { throw std::runtime_error("lost"); }, {2, 60s, 0ms});
    TestConnection first, second, third;
    for (auto* c : {&first, &second, &third}) pool.HttpExtensionProc(&c->ecb);
    EXPECT_TRUE(pool.Stop());
    for (auto* c : {&first, &second, &third}) EXPECT_EQ(c->doneCount.load(), 1);
}

TEST(ISAPIThreadPool, StopWaitsOnlyUpToItsLimitForBusyThreads) {
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, open = false;
    };
    // The gate and the connection are shared pointers because the handler thread outlives the
    // pool. It must still reach both after pool.reset().
    auto gate = std::make_shared<Gate>();
    auto pool = std::make_unique<TISAPIThreadPool>(
        [gate](EXTENSION_CONTROL_BLOCK*) {
            std::unique_lock guard(gate->lock);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait(guard, [&] { return gate->open; });
        },
        TISAPIThreadPool::Limits{2, 50ms, 0ms});
    auto connection = std::make_shared<TestConnection>();
    pool->HttpExtensionProc(&connection->ecb);
    {
        std::unique_lock guard(gate->lock);
        // Waiting until the handler has entered makes sure a thread is busy when Stop is called.
        // The 60 s bound keeps a broken pool from hanging the test.
        ASSERT_TRUE(gate->changed.wait_for(guard, 60s, [&] { return gate->entered; }));
    }
    // Stop gives up after its limit and reports false, because the handler is still blocked on the
    // gate.
    EXPECT_FALSE(pool->Stop()) << "a thread was still busy";
    pool.reset();
    {
        std::lock_guard guard(gate->lock);
        gate->open = true;
        gate->changed.notify_all();
    }
    // The left-behind thread still ends its session once it is let go.
    for (int i = 0; i < 6000 && connection->doneCount.load() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(connection->doneCount.load(), 1);
}
