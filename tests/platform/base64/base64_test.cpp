/*
 * Tests Base64Encode and Base64Decode on fixed pairs in the standard padded alphabet and on a
 * round trip of all 256 byte values. Decoding must also return no value for any text that is not
 * the one canonical form of some bytes.
 */
#include "base64.h"

#include <gtest/gtest.h>

using namespace platform::base64;

namespace {

// Copies the characters as bytes, so cases can be written as strings, embedded zero bytes
// included.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(Base64, EncodesAndDecodesStandardForm) {
    struct Case { std::string_view plain, text; };
    // The last case needs both '+' and '/', and has a zero byte inside the data.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string_view("\xfb\xff\x00\x3e", 4), "+/8APg=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.text);
        auto decoded = Base64Decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, Bytes(c.plain)) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    // In Zh== the second character's low four bits are not zero, though one byte uses none of
    // them. The last two entries hold characters outside the alphabet and a trailing zero byte.
    const std::string_view bad[] = {
        "Zg",          // padding missing
        "Zg=",         // padding short
        "Zh==",        // unused bits set
        "Zm9",         // length not a multiple of four
        "Zm9v\n",      // trailing line break
        "Zm 9v",       // space inside
        "Zg==Zg==",    // text after the padding
        "Zm9-",        // URL-safe alphabet
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb",
        std::string_view("Zm9v\0", 5),
    };
    for (std::string_view text : bad)
        EXPECT_FALSE(Base64Decode(text).has_value()) << text;
}
