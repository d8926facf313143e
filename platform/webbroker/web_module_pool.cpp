/*
 * Hands out web-module instances per request and takes them back, with one lock guarding all
 * state. Acquire reuses the most recently released idle instance, or else reserves a slot in
 * active_ and runs the factory outside the lock, giving the slot back if the factory throws.
 * Release frees the slot and either keeps the instance idle or destroys it. The limit counts only
 * instances in use; idle ones do not count against it.
 */
#include "web_module_pool.h"

#include "web_exception.h"

namespace platform::webbroker {

void TWebModulePool::SetModuleClass(std::type_index type, TWebModuleFactory factory) {
    std::lock_guard guard(lock_);
    // The same type again just replaces the factory; a different type throws and leaves the
    // registration as it was.
    if (type_ && *type_ != type) throw EWebBrokerException("Only one data module per application");
    type_ = std::make_unique<std::type_index>(type);
    factory_ = std::move(factory);
}

std::unique_ptr<TWebModule> TWebModulePool::Acquire() {
    TWebModuleFactory factory;
    {
        std::lock_guard guard(lock_);
        // With the default 32 and 32 in use, the 33rd request is refused; a limit of zero refuses
        // every request.
        if (active_ >= maxConnections_)
            throw EWebBrokerException("Maximum number of concurrent connections exceeded.  Please try again later");
        if (!idle_.empty()) {
            // The most recently released instance is reused first.
            auto module = std::move(idle_.back());
            idle_.pop_back();
            ++active_;
            return module;
        }
        if (!factory_) throw EWebBrokerException("No web module class is registered");
        // Copied so the factory runs without the lock; a SetModuleClass meanwhile does not affect
        // this call.
        factory = factory_;
        ++active_;  // the slot is taken before the instance exists
    }
    try {
        return factory();
    } catch (...) {
        std::lock_guard guard(lock_);
        --active_;
        throw;
    }
}

void TWebModulePool::Release(std::unique_ptr<TWebModule> module) {
    // Declared before the guard, so it is destroyed after the lock is released and the module's
    // destructor runs unlocked.
    std::unique_ptr<TWebModule> doomed;
    std::lock_guard guard(lock_);
    --active_;
    if (cacheConnections_) idle_.push_back(std::move(module));
    else doomed = std::move(module);
}

void TWebModulePool::Clear() {
    // The idle instances are swapped out under the lock and destroyed after it is released.
    std::vector<std::unique_ptr<TWebModule>> doomed;
    std::lock_guard guard(lock_);
    doomed.swap(idle_);
}

int TWebModulePool::ActiveCount() const {
    std::lock_guard guard(lock_);
    return active_;
}

int TWebModulePool::InactiveCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(idle_.size());
}

int TWebModulePool::MaxConnections() const {
    std::lock_guard guard(lock_);
    return maxConnections_;
}

void TWebModulePool::SetMaxConnections(int value) {
    std::lock_guard guard(lock_);
    // Lowering the limit below the count in use removes nothing; only later Acquire calls are
    // refused.
    maxConnections_ = value;
}

bool TWebModulePool::CacheConnections() const {
    std::lock_guard guard(lock_);
    return cacheConnections_;
}

void TWebModulePool::SetCacheConnections(bool value) {
    std::lock_guard guard(lock_);
    cacheConnections_ = value;
}

}  // namespace platform::webbroker
