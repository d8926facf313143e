#include "haval.h"

#include "haval_core.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace platform::haval {

namespace {

constexpr size_t kBlockSize = 128;
constexpr size_t kTailPos = 118;  // where the pass/length tail starts
constexpr uint8_t kTailVersionByte = 0x29;  // (256 mod 4)*64 + 5 passes*8 + version 1
constexpr uint8_t kTailLengthByte = 0x40;   // 256 / 4

}  // namespace

TDCP_haval::~TDCP_haval() { Burn(); }

void TDCP_haval::Init() {
    Burn();
    HavalInitChain(chain_);
    initialised_ = true;
}

void TDCP_haval::RequireInitialised() const {
    if (!initialised_)
        throw std::runtime_error("HAVAL hash used without Init");
}

void TDCP_haval::Update(const void* data, size_t len) {
    RequireInitialised();
    auto bytes = static_cast<const uint8_t*>(data);
    size_t used = length_ % kBlockSize;
    length_ += len;
    while (len > 0) {
        size_t take = kBlockSize - used < len ? kBlockSize - used : len;
        std::memcpy(block_ + used, bytes, take);
        used += take;
        bytes += take;
        len -= take;
        if (used == kBlockSize) {
            HavalCompress(chain_, block_);
            used = 0;
        }
    }
}

// The last block takes the marker byte right after the message; when the
// marker lands beyond lastMarkerPos the tail no longer fits and a block of
// zeros follows. The tail is written over whatever sits at bytes 118..127.
void TDCP_haval::Finish(uint8_t marker, size_t lastMarkerPos, uint8_t digest[32]) {
    RequireInitialised();
    size_t used = length_ % kBlockSize;
    std::memset(block_ + used, 0, kBlockSize - used);
    block_[used] = marker;
    if (used > lastMarkerPos) {
        HavalCompress(chain_, block_);
        std::memset(block_, 0, kBlockSize);
    }
    block_[kTailPos] = kTailVersionByte;
    block_[kTailPos + 1] = kTailLengthByte;
    uint64_t bits = length_ * 8;
    for (int i = 0; i < 8; ++i)
        block_[120 + i] = uint8_t(bits >> (8 * i));
    HavalCompress(chain_, block_);
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            digest[4 * i + b] = uint8_t(chain_[i] >> (8 * b));
    Burn();
}

// The stored hashes put 0x80 after the message and only move the tail to an
// extra block when the marker would sit past byte 118; at exactly 118 the
// tail overwrites the marker.
void TDCP_haval::Final(uint8_t digest[32]) { Finish(0x80, kTailPos, digest); }

void TDCP_haval::Burn() {
    sodium_memzero(this, sizeof *this);
}

void HavalPublishedDigest(const void* data, size_t len, uint8_t digest[32]) {
    TDCP_haval hash;
    hash.Init();
    hash.Update(data, len);
    hash.Finish(0x01, kTailPos - 1, digest);
}

}  // namespace platform::haval
