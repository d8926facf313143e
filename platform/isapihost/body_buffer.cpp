/*
 * Owns one request body's storage. Reserve charges the new capacity to a shared TBodyBudget,
 * allocates it, copies what the buffer already holds and then releases the old block. Release
 * frees a block the same way it was made and gives its capacity back to the budget that charged
 * it.
 */
#include "body_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::isapihost {

namespace {

char* Allocate(size_t capacity) {
    // Allocate and Free choose by the same capacity, so a block is always freed the way it was
    // made: malloc below kMappedBytes, its own anonymous mapping from 16 KiB up.
    if (capacity < TBodyBuffer::kMappedBytes) return static_cast<char*>(std::malloc(capacity));
    void* pages = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void Free(char* data, size_t capacity) {
    if (!data) return;
    if (capacity < TBodyBuffer::kMappedBytes) std::free(data);
    else munmap(data, capacity);
}

}  // namespace

TBodyBuffer::~TBodyBuffer() { Release(); }

TBodyBuffer::TBodyBuffer(TBodyBuffer&& other) noexcept
    : budget_(std::move(other.budget_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TBodyBuffer& TBodyBuffer::operator=(TBodyBuffer&& other) noexcept {
    // Without this check, Release would free the buffer before it could be taken over from itself.
    if (this == &other) return *this;
    Release();
    budget_ = std::move(other.budget_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

// The new buffer is taken from the budget before the old one goes back: for a
// moment both are held, and both are counted.
bool TBodyBuffer::Reserve(const std::shared_ptr<TBodyBudget>& budget, size_t capacity) {
    if (capacity <= capacity_) return true;
    if (!budget->Take(capacity)) return false;
    char* data = Allocate(capacity);
    // The charge is undone so the budget does not go on counting memory that was never allocated.
    if (!data) {
        budget->Give(capacity);
        return false;
    }
    if (size_) std::memcpy(data, data_, size_);
    // Saved because Release zeroes size_.
    size_t size = size_;
    Release();
    // Kept so that Release gives the capacity back to the budget it was taken from.
    budget_ = budget;
    data_ = data;
    size_ = size;
    capacity_ = capacity;
    return true;
}

void TBodyBuffer::Append(const char* data, size_t size) {
    if (size == 0) return;
    std::memcpy(data_ + size_, data, size);
    size_ += size;
}

void TBodyBuffer::Release() {
    Free(data_, capacity_);
    // A buffer that never reserved anything has no budget and a capacity of 0, so nothing is given
    // back.
    if (budget_) budget_->Give(capacity_);
    budget_.reset();
    data_ = nullptr;
    size_ = capacity_ = 0;
}

}  // namespace platform::isapihost
