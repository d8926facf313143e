// HAVAL hash (5 passes, 256-bit digest) with the last-block padding that the
// stored password hashes were made with, in place of the TDCP_haval component.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::haval {

// Use: Init, Update any number of times, Final. Final wipes the state, so the
// next digest needs Init again; Burn wipes it at any time.
class TDCP_haval {
public:
    TDCP_haval() = default;
    ~TDCP_haval();
    TDCP_haval(const TDCP_haval&) = delete;
    TDCP_haval& operator=(const TDCP_haval&) = delete;

    void Init();
    // Throws std::runtime_error when Init has not been called since the last
    // Final or Burn.
    void Update(const void* data, size_t len);
    void Final(uint8_t digest[32]);
    void Burn();

private:
    friend void HavalPublishedDigest(const void* data, size_t len, uint8_t digest[32]);
    void Finish(uint8_t marker, size_t lastMarkerPos, uint8_t digest[32]);
    void RequireInitialised() const;

    uint32_t chain_[8] = {};
    uint8_t block_[128] = {};
    uint64_t length_ = 0;  // message bytes so far
    bool initialised_ = false;
};

}  // namespace platform::haval
