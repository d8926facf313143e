// Which lock guards which state, said where the state is declared:
// GUARDED_BY(lock_) beside a field, REQUIRES(lock_) on a function called with
// it held. Clang's thread-safety analysis checks them (scripts/check-locks)
// when its C++ library marks std::mutex as a lock; elsewhere they are no-ops.
#pragma once

#include <mutex>

#if defined(__clang__) && defined(_LIBCPP_HAS_THREAD_SAFETY_ANNOTATIONS)
#define TOLLMERE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TOLLMERE_THREAD_ANNOTATION(x)
#endif

// A type that is a lock.
#define CAPABILITY(name) TOLLMERE_THREAD_ANNOTATION(capability(name))
// A field read or written only with `lock` held.
#define GUARDED_BY(lock) TOLLMERE_THREAD_ANNOTATION(guarded_by(lock))
// A function (or a lambda) called with the lock held.
#define REQUIRES(...) TOLLMERE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The members of a lock type.
#define ACQUIRE(...) TOLLMERE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TOLLMERE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define RELEASE(...) TOLLMERE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function whose locking the analysis cannot follow (std::unique_lock,
// which a condition variable needs, carries no annotations); say why beside it.
#define NO_THREAD_SAFETY_ANALYSIS TOLLMERE_THREAD_ANNOTATION(no_thread_safety_analysis)
