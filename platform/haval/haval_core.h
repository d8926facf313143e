// The HAVAL compression function (5 passes, 256-bit chain) and its starting
// chain words, shared by TDCP_haval and by tests that check the core alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::haval {

// Sets the eight chain words to their starting values (the first words of pi).
void HavalInitChain(uint32_t chain[8]);

// Folds one 128-byte block, read as 32 little-endian words, into the chain.
void HavalCompress(uint32_t chain[8], const uint8_t block[128]);

// HAVAL-256/5 with the padding as first published (0x01 marker, and a whole
// extra block once fewer than 10 bytes are left in the last one). Not used for
// password hashes; it lets tests hold the core against the published vectors.
void HavalPublishedDigest(const void* data, size_t len, uint8_t digest[32]);

}  // namespace platform::haval
