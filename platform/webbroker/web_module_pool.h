// The web-module instances of an application: one per request in progress,
// idle ones kept for reuse, at most MaxConnections in use at once.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

#include "pool_mutex.h"
#include "thread_annotations.h"
#include "web_module.h"

namespace platform::webbroker {

using TWebModuleFactory = std::function<std::unique_ptr<TWebModule>()>;

class TWebModulePool {
public:
    static constexpr int kDefaultMaxConnections = 32;

    // Records the class instances are made of; a second, different class is refused.
    void SetModuleClass(std::type_index type, TWebModuleFactory factory);

    // An idle instance or a new one; refused when MaxConnections are in use.
    std::unique_ptr<TWebModule> Acquire();
    // Gives an instance back: kept idle when caching, else freed.
    void Release(std::unique_ptr<TWebModule> module);
    // Frees the idle instances.
    void Clear();

    int ActiveCount() const;
    int InactiveCount() const;
    int MaxConnections() const;
    void SetMaxConnections(int value);
    bool CacheConnections() const;
    void SetCacheConnections(bool value);

private:
    mutable idlestack::PoolMutex lock_;
    std::unique_ptr<std::type_index> type_ GUARDED_BY(lock_);
    TWebModuleFactory factory_ GUARDED_BY(lock_);
    std::vector<std::unique_ptr<TWebModule>> idle_ GUARDED_BY(lock_);
    int active_ GUARDED_BY(lock_) = 0;
    int maxConnections_ GUARDED_BY(lock_) = kDefaultMaxConnections;
    bool cacheConnections_ GUARDED_BY(lock_) = true;
};

}  // namespace platform::webbroker
