#include "haval.h"
#include "haval_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace platform::haval;

namespace {

std::string Hex(const uint8_t* bytes, size_t len) {
    std::string text;
    char two[3];
    for (size_t i = 0; i < len; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

std::vector<uint8_t> Message(size_t len) {
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i)
        bytes[i] = uint8_t('A' + i * 7 % 26);
    return bytes;
}

std::string Digest(const void* data, size_t len) {
    TDCP_haval hash;
    hash.Init();
    hash.Update(data, len);
    uint8_t digest[32];
    hash.Final(digest);
    return Hex(digest, 32);
}

std::string Digest(const std::vector<uint8_t>& bytes) { return Digest(bytes.data(), bytes.size()); }

// The padded message the stored hashes assume, built whole rather than block
// by block: 0x80 after the message, zeros, and the 10-byte tail at the end of
// the last block, which may cover the 0x80 but never the message.
std::vector<uint8_t> PaddedMessage(const std::vector<uint8_t>& message) {
    std::vector<uint8_t> padded = message;
    padded.push_back(0x80);
    size_t blocks = (message.size() + 10 + 127) / 128;
    if (blocks == 0)
        blocks = 1;
    padded.resize(std::max(padded.size(), blocks * 128), 0);
    size_t end = padded.size();
    padded[end - 10] = 0x29;
    padded[end - 9] = 0x40;
    uint64_t bits = uint64_t(message.size()) * 8;
    for (int i = 0; i < 8; ++i)
        padded[end - 8 + i] = uint8_t(bits >> (8 * i));
    return padded;
}

std::string DigestOfPadded(const std::vector<uint8_t>& padded) {
    uint32_t chain[8];
    HavalInitChain(chain);
    for (size_t at = 0; at < padded.size(); at += 128)
        HavalCompress(chain, padded.data() + at);
    uint8_t digest[32];
    for (int i = 0; i < 32; ++i)
        digest[i] = uint8_t(chain[i / 4] >> (8 * (i % 4)));
    return Hex(digest, 32);
}

bool AllZero(const TDCP_haval& hash) {
    auto bytes = reinterpret_cast<const unsigned char*>(&hash);
    return std::all_of(bytes, bytes + sizeof hash, [](unsigned char b) { return b == 0; });
}

}  // namespace

TEST(Haval, CoreMatchesPublishedVectors) {
    struct Case { std::string text, digest; };
    const Case cases[] = {
        {"", "be417bb4dd5cfb76c7126f4f8eeb1553a449039307b1a3cd451dbfdc0fbbe330"},
        {"abc", "976cd6254c337969e5913b158392a2921af16fca51f5601d486e0a9de01156e7"},
    };
    for (const Case& c : cases) {
        uint8_t digest[32];
        HavalPublishedDigest(c.text.data(), c.text.size(), digest);
        EXPECT_EQ(Hex(digest, 32), c.digest) << '"' << c.text << '"';
    }
}

TEST(Haval, StoredVariantOfAbcGivesKnownPasswordHash) {
    TDCP_haval hash;
    hash.Init();
    hash.Update("abc", 3);
    uint8_t digest[32];
    hash.Final(digest);
    EXPECT_EQ(Hex(digest, 8), "4abaef95a29102e6");
    std::string hash16;
    for (int i = 7; i >= 0; --i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", digest[i]);
        hash16 += two;
    }
    EXPECT_EQ(hash16, "E60291A295EFBA4A");
}

TEST(Haval, PaddingAroundTheTailBoundary) {
    struct Case { size_t length; size_t finalBlocks; };
    // finalBlocks: compressions after the last whole message block.
    const Case cases[] = {
        {0, 1}, {1, 1}, {117, 1}, {118, 1}, {119, 2}, {127, 2},
        {128, 1}, {245, 1}, {246, 1}, {247, 2}, {255, 2}, {256, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> message = Message(c.length);
        std::vector<uint8_t> padded = PaddedMessage(message);
        ASSERT_EQ(padded.size(), (c.length / 128 + c.finalBlocks) * 128) << c.length;
        EXPECT_EQ(Digest(message), DigestOfPadded(padded)) << c.length;
    }
}

TEST(Haval, MarkerAt118IsOverwrittenNotMovedToAnExtraBlock) {
    std::vector<uint8_t> message = Message(118);
    std::vector<uint8_t> padded = PaddedMessage(message);
    ASSERT_EQ(padded.size(), 128u);
    EXPECT_EQ(padded[118], 0x29);
    // Were the 0x80 kept with the tail pushed to a block of its own, the
    // digest would be this one instead.
    std::vector<uint8_t> twoBlocks = message;
    twoBlocks.push_back(0x80);
    twoBlocks.resize(256, 0);
    twoBlocks[246] = 0x29;
    twoBlocks[247] = 0x40;
    twoBlocks[248] = uint8_t(118 * 8);
    twoBlocks[249] = uint8_t((118 * 8) >> 8);
    EXPECT_NE(Digest(message), DigestOfPadded(twoBlocks));
    EXPECT_EQ(Digest(message), DigestOfPadded(padded));
}

TEST(Haval, PiecewiseUpdateEqualsOneShot) {
    std::vector<uint8_t> message = Message(300);
    std::string whole = Digest(message);
    for (size_t piece : {1u, 7u, 118u, 127u, 128u, 129u, 299u}) {
        TDCP_haval hash;
        hash.Init();
        for (size_t at = 0; at < message.size(); at += piece)
            hash.Update(message.data() + at, std::min(piece, message.size() - at));
        hash.Update(message.data(), 0);
        uint8_t digest[32];
        hash.Final(digest);
        EXPECT_EQ(Hex(digest, 32), whole) << "pieces of " << piece;
    }
}

TEST(Haval, BurnAndFinalLeaveNoState) {
    std::vector<uint8_t> message = Message(200);
    TDCP_haval hash;
    hash.Init();
    hash.Update(message.data(), message.size());
    hash.Burn();
    EXPECT_TRUE(AllZero(hash));
    EXPECT_THROW(hash.Update("x", 1), std::runtime_error);

    hash.Init();
    hash.Update(message.data(), message.size());
    uint8_t digest[32];
    hash.Final(digest);
    EXPECT_TRUE(AllZero(hash));
    EXPECT_EQ(Hex(digest, 32), Digest(message));
    EXPECT_THROW(hash.Final(digest), std::runtime_error);

    // Init after a burn in the middle of a message starts afresh.
    hash.Init();
    hash.Update("junk", 4);
    hash.Init();
    hash.Update(message.data(), message.size());
    hash.Final(digest);
    EXPECT_EQ(Hex(digest, 32), Digest(message));
}
