// One request body held in memory: a buffer whose whole capacity is taken
// from the host's body budget for as long as the buffer lives. A buffer of
// kMappedBytes or more is made of pages mapped for it alone, so its memory
// goes back to the system as soon as the body is freed, whatever the
// allocator would keep for reuse.
#pragma once

#include <cstddef>
#include <memory>

#include "body_budget.h"

namespace platform::isapihost {

class TBodyBuffer {
public:
    static constexpr size_t kMappedBytes = 16 * 1024;

    TBodyBuffer() = default;
    ~TBodyBuffer();
    TBodyBuffer(TBodyBuffer&& other) noexcept;
    TBodyBuffer& operator=(TBodyBuffer&& other) noexcept;
    TBodyBuffer(const TBodyBuffer&) = delete;
    TBodyBuffer& operator=(const TBodyBuffer&) = delete;

    // Makes room for `capacity` bytes in all, keeping what the buffer holds.
    // False, the buffer unchanged, when the budget cannot spare them or the
    // system has no memory for them.
    bool Reserve(const std::shared_ptr<TBodyBudget>& budget, size_t capacity);
    // Whether `size` more bytes fit without a Reserve.
    bool Fits(size_t size) const { return size <= capacity_ - size_; }
    // Appends bytes that fit.
    void Append(const char* data, size_t size);

    char* Data() const { return data_; }  // null while the buffer has no capacity
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }

private:
    void Release();

    std::shared_ptr<TBodyBudget> budget_;
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace platform::isapihost
