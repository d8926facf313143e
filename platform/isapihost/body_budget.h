// The memory that the request bodies held at one time may take, across all
// connections. A body takes its whole buffer from the budget before anything
// is stored in it. Small bodies (up to kSmallBodyBytes) are kept a share of
// connections x kSmallBodyBytes, at most half the budget, that larger bodies
// never touch: as many connections as the host admits can each hold a small
// body, so uploads under way never crowd out the ordinary calls of a few KiB.
#pragma once

#include <cstddef>
#include <mutex>

#include "thread_annotations.h"

namespace platform::isapihost {

class TBodyBudget {
public:
    static constexpr size_t kSmallBodyBytes = 8 * 1024;

    // `connections`: the most connections the host holds open at once.
    TBodyBudget(size_t bytes, size_t connections);
    TBodyBudget(const TBodyBudget&) = delete;
    TBodyBudget& operator=(const TBodyBudget&) = delete;

    // The most that bodies over kSmallBodyBytes may hold together.
    static size_t LargeShare(size_t bytes, size_t connections);

    // Takes `bytes` for the buffer of one body; false when the budget cannot spare them.
    bool Take(size_t bytes);
    // Gives back what one Take of `bytes` took.
    void Give(size_t bytes);
    size_t InUse() const;

private:
    static bool Large(size_t bytes) { return bytes > kSmallBodyBytes; }

    const size_t total_;
    const size_t largeMost_;
    mutable std::mutex lock_;
    size_t used_ GUARDED_BY(lock_) = 0;
    size_t usedByLarge_ GUARDED_BY(lock_) = 0;
};

}  // namespace platform::isapihost
