// The memory that the request bodies held at one time may take, across all
// connections. A body takes its whole buffer from the budget before anything
// is stored in it; large bodies together leave a share to small ones, so slow
// large uploads cannot crowd out the ordinary calls of a few KiB.
#pragma once

#include <cstddef>
#include <mutex>

namespace platform::isapihost {

class TBodyBudget {
public:
    // Bodies up to this size are small: they may use the whole budget.
    static constexpr size_t kSmallBodyBytes = 64 * 1024;
    // Large bodies together leave this part of the budget (one in N) to small ones.
    static constexpr size_t kSmallShareDivisor = 8;

    explicit TBodyBudget(size_t bytes);
    TBodyBudget(const TBodyBudget&) = delete;
    TBodyBudget& operator=(const TBodyBudget&) = delete;

    // Takes `bytes` for the buffer of one body; false when the budget cannot spare them.
    bool Take(size_t bytes);
    // Gives back what one Take of `bytes` took.
    void Give(size_t bytes);
    size_t InUse() const;

private:
    static bool Large(size_t bytes) { return bytes > kSmallBodyBytes; }

    const size_t total_;
    const size_t largeMost_;  // what large bodies may hold together
    mutable std::mutex lock_;
    // State below is protected by lock_.
    size_t used_ = 0;
    size_t usedByLarge_ = 0;
};

}  // namespace platform::isapihost
