/*
 * Checks the UTF-8 decoder NextCodePoint, which reads one code point and advances the index. It
 * also checks IsValidUtf8, and that AppendUtf8 writes text that NextCodePoint reads back.
 */
#include "utf8.h"

#include <gtest/gtest.h>

using namespace platform::utf8;

TEST(Utf8, DecodesEachLengthAndRefusesWhatIsNotUtf8) {
    // One character of each encoded length: 1, 2, 3 and 4 bytes.
    std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    size_t i = 0;
    for (char32_t expected : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'})
        EXPECT_EQ(NextCodePoint(text, i), expected);
    EXPECT_EQ(i, text.size());
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_TRUE(IsValidUtf8(""));

    // Stray, cut, overlong, surrogate, past U+10FFFF, bad continuation.
    for (std::string_view bad : {"\xFF", "\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80", "\xC3\x28"}) {
        // A refused sequence leaves the index where it was, at 0.
        size_t at = 0;
        EXPECT_EQ(NextCodePoint(bad, at), std::nullopt) << testing::PrintToString(std::string(bad));
        EXPECT_EQ(at, 0u);
        // The "ok" prefix puts the bad bytes after valid text, so validation of the whole string
        // is checked rather than just the first character.
        EXPECT_FALSE(IsValidUtf8(std::string("ok") + std::string(bad)));
    }
}

TEST(Utf8, EncodesEachLengthAsItDecodes) {
    // The values sit on each side of the boundaries between encoding lengths, plus NUL and
    // U+10FFFF, the highest code point.
    for (char32_t cp : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        AppendUtf8(text, cp);
        size_t i = 0;
        EXPECT_EQ(NextCodePoint(text, i), cp) << unsigned(cp);
        EXPECT_EQ(i, text.size());
    }
}
