/*
 * Checks conversion between UTF-8 and UTF-16 little-endian in both directions: code points above
 * U+FFFF become surrogate pairs, and any input that cannot be converted gives nullopt.
 */
#include "utf16.h"

#include <gtest/gtest.h>

using namespace platform::utf8;

TEST(Utf16Le, ConvertsBothWaysWithSurrogatePairs) {
    const std::string utf8 = "a\u00E9\u20AC\U0001F600";
    // The bytes are a as 61 00, é as E9 00, € as AC 20, and U+1F600 as the pair D83D DE00, each
    // unit low byte first. This gives 10 bytes, so the length constructor is needed because of the
    // embedded zeros.
    const std::string utf16("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
    EXPECT_EQ(Utf8ToUtf16Le(utf8), utf16);
    EXPECT_EQ(Utf16LeToUtf8(utf16), utf8);
    EXPECT_EQ(Utf16LeToUtf8(""), "");
    EXPECT_EQ(Utf8ToUtf16Le(std::string("\0", 1)), std::string("\0\0", 2));
}

TEST(Utf16Le, RefusesWhatDoesNotConvert) {
    // The bad inputs are an odd byte count, a lone low surrogate, a high surrogate at the end, a
    // high surrogate followed by a non-surrogate, and two high surrogates in a row.
    for (std::string bad : {std::string("a", 1), std::string("\x00\xDC", 2), std::string("\x3D\xD8", 2),
                            std::string("\x3D\xD8" "a\0", 4), std::string("a\0\x3D\xD8\x3D\xD8", 6)})
        EXPECT_EQ(Utf16LeToUtf8(bad), std::nullopt) << testing::PrintToString(bad);
    for (std::string bad : {"\xFF", "\xC3", "\xED\xA0\x80"})
        EXPECT_EQ(Utf8ToUtf16Le(bad), std::nullopt) << testing::PrintToString(bad);
}
