/*
 * Counts the bytes that request-body buffers hold under one mutex: Take refuses a request that
 * would pass the total or, for a body over kSmallBodyBytes, the large share, and Give undoes a
 * Take of the same size.
 */
#include "body_budget.h"

#include <algorithm>

namespace platform::isapihost {

TBodyBudget::TBodyBudget(size_t bytes, size_t connections)
    : total_(bytes), largeMost_(LargeShare(bytes, connections)) {}

size_t TBodyBudget::LargeShare(size_t bytes, size_t connections) {
    // With 256 MiB and 1000 connections, 1000 x 8 KiB (about 7.8 MiB) is under half the budget, so
    // large bodies get about 248 MiB; with 100000 connections the small reserve stops at 128 MiB.
    return bytes - std::min(connections * kSmallBodyBytes, bytes / 2);
}

bool TBodyBudget::Take(size_t bytes) {
    std::lock_guard guard(lock_);
    if (bytes > total_ - used_) return false;
    if (Large(bytes)) {
        if (bytes > largeMost_ - usedByLarge_) return false;
        usedByLarge_ += bytes;
    }
    used_ += bytes;
    return true;
}

void TBodyBudget::Give(size_t bytes) {
    std::lock_guard guard(lock_);
    used_ -= bytes;
    if (Large(bytes)) usedByLarge_ -= bytes;
}

size_t TBodyBudget::InUse() const {
    std::lock_guard guard(lock_);
    return used_;
}

}  // namespace platform::isapihost
