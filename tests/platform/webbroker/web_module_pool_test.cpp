/*
 * Tests the module pool. The pool builds instances of one registered class through a factory. It
 * counts those handed out as active and those parked for reuse as inactive. It refuses more than
 * the default 32 at once and rejects a second class. Acquire hands out an instance and Release
 * takes it back. With caching on, the instance is parked and handed out again. With caching off,
 * it is destroyed.
 */
#include "web_module_pool.h"

#include <gtest/gtest.h>

#include "web_exception.h"

using namespace platform::webbroker;

namespace {
struct ModuleA : TWebModule {};
struct ModuleB : TWebModule {};

}  // namespace

TEST(WebModulePool, CountsInstancesInUseAndIdle) {
    TWebModulePool pool;
    pool.SetModuleClass(typeid(ModuleA), [] { return std::make_unique<ModuleA>(); });
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(pool.InactiveCount(), 0);
    EXPECT_EQ(pool.MaxConnections(), 32);
    EXPECT_TRUE(pool.CacheConnections());

    auto first = pool.Acquire();
    auto second = pool.Acquire();
    TWebModule* firstAddress = first.get();
    EXPECT_EQ(pool.ActiveCount(), 2);
    pool.Release(std::move(first));
    EXPECT_EQ(pool.ActiveCount(), 1);
    EXPECT_EQ(pool.InactiveCount(), 1);

    auto reused = pool.Acquire();
    // Reuse is checked by address: the instance parked by the first Release is the one the next
    // Acquire returns.
    EXPECT_EQ(reused.get(), firstAddress);
    EXPECT_EQ(pool.InactiveCount(), 0);
    pool.Release(std::move(reused));
    pool.Release(std::move(second));
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(pool.InactiveCount(), 2);
    pool.Clear();
    EXPECT_EQ(pool.InactiveCount(), 0);
}

TEST(WebModulePool, WithoutCachingInstancesAreFreed) {
    TWebModulePool pool;
    pool.SetModuleClass(typeid(ModuleA), [] { return std::make_unique<ModuleA>(); });
    pool.SetCacheConnections(false);
    pool.Release(pool.Acquire());
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(pool.InactiveCount(), 0);
}

TEST(WebModulePool, RefusesBeyondTheLimitAndRecoversAfterARelease) {
    TWebModulePool pool;
    pool.SetModuleClass(typeid(ModuleA), [] { return std::make_unique<ModuleA>(); });
    std::vector<std::unique_ptr<TWebModule>> held;
    // Thirty-two acquisitions fill the default limit, so the next Acquire must throw instead of
    // creating a 33rd instance.
    for (int i = 0; i < 32; ++i) held.push_back(pool.Acquire());
    try {
        pool.Acquire();
        FAIL() << "a 33rd instance was handed out";
    } catch (const EWebBrokerException& e) {
        EXPECT_STREQ(e.what(), "Maximum number of concurrent connections exceeded.  Please try again later");
    }
    EXPECT_EQ(pool.ActiveCount(), 32);
    // Giving one instance back frees its slot, so the following Acquire succeeds and the active
    // count is exactly 32 again.
    pool.Release(std::move(held.back()));
    held.pop_back();
    held.push_back(pool.Acquire());
    EXPECT_EQ(pool.ActiveCount(), 32);
    for (auto& module : held) pool.Release(std::move(module));
}

TEST(WebModulePool, AFailingFactoryGivesItsSlotBack) {
    TWebModulePool pool;
    // The factory throws, so Acquire must pass the exception on and must not count the instance it
    // failed to build as active.
    pool.SetModuleClass(typeid(ModuleA), []() -> std::unique_ptr<TWebModule> { throw std::runtime_error("no"); });
    EXPECT_THROW(pool.Acquire(), std::runtime_error);
    EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST(WebModulePool, RefusesASecondDifferentClass) {
    TWebModulePool pool;
    pool.SetModuleClass(typeid(ModuleA), [] { return std::make_unique<ModuleA>(); });
    // Registering the same class again is accepted; only a different type_info is refused.
    EXPECT_NO_THROW(pool.SetModuleClass(typeid(ModuleA), [] { return std::make_unique<ModuleA>(); }));
    try {
        pool.SetModuleClass(typeid(ModuleB), [] { return std::make_unique<ModuleB>(); });
        FAIL() << "a second class was accepted";
    } catch (const EWebBrokerException& e) {
        EXPECT_STREQ(e.what(), "Only one data module per application");
    }
}
