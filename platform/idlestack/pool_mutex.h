// The lock of a pool's queue: held for a few instructions at a time by many
// threads, so a thread that finds it taken spins briefly before it sleeps.
#pragma once

#include <pthread.h>

#include "thread_annotations.h"

namespace platform::idlestack {

// A sleep and a wake-up in the kernel cost far more than the queue's work
// under the lock; glibc's adaptive mutex spins for about that long first.
class CAPABILITY("mutex") PoolMutex {
public:
    PoolMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~PoolMutex() { pthread_mutex_destroy(&mutex_); }
    PoolMutex(const PoolMutex&) = delete;
    PoolMutex& operator=(const PoolMutex&) = delete;

    void lock() ACQUIRE() { pthread_mutex_lock(&mutex_); }
    bool try_lock() TRY_ACQUIRE(true) { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() RELEASE() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

}  // namespace platform::idlestack
