/*
 * Checks the character sets of the blanks module and the trimming that uses them. Each of kBlanks,
 * kLineBlanks and kBlanksAndBreaks is tested against all 256 byte values, then TrimLeft, TrimRight
 * and Trim are tested per set, and last the one-argument forms are shown to use the full blank
 * set.
 */
#include "blanks.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::sysutils;

TEST(Blanks, EachSetHoldsItsBlanksAndNothingElse) {
    struct Case { std::string_view set; std::string blanks; } cases[] = {
        {kBlanks, " \t\n\v\f\r"},
        {kLineBlanks, " \t"},
        {kBlanksAndBreaks, " \t\r\n"},
    };
    for (const Case& c : cases) {
        // Covers every byte, including NUL and the bytes above 0x7F, which are negative where char
        // is signed, so IsBlank is checked on those too.
        for (int i = 0; i < 256; ++i) {
            const char ch = char(i);
            EXPECT_EQ(IsBlank(ch, c.set), c.blanks.find(ch) != std::string::npos)
                << "character " << i << " in set \"" << c.set << "\"";
        }
    }
}

TEST(Blanks, TrimTakesOnlyTheSetsBlanksFromEachEnd) {
    // The kLineBlanks rows show that CR, LF, VT and FF stay when only space and tab are blanks.
    // The "\xA0x\x85" row shows that high bytes are never blanks in any set. All-blank and empty
    // texts trim to the empty string.
    struct Case { std::string text; std::string_view set; std::string left, right, both; } cases[] = {
        {" \t a b \r\n", kBlanks, "a b \r\n", " \t a b", "a b"},
        {"\v\fx\v", kBlanks, "x\v", "\v\fx", "x"},
        {"\v\fx\v", kLineBlanks, "\v\fx\v", "\v\fx\v", "\v\fx\v"},
        {" \t x\r\n", kLineBlanks, "x\r\n", " \t x\r\n", "x\r\n"},
        {" \t x \t\r\n", kBlanksAndBreaks, "x \t\r\n", " \t x", "x"},
        {"\xA0x\x85", kBlanks, "\xA0x\x85", "\xA0x\x85", "\xA0x\x85"},
        {" \t\r\n", kBlanks, "", "", ""},
        {"", kBlanks, "", "", ""},
        {"x", kBlanks, "x", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimLeft(c.text, c.set), c.left) << "'" << c.text << "'";
        EXPECT_EQ(TrimRight(c.text, c.set), c.right) << "'" << c.text << "'";
        EXPECT_EQ(Trim(c.text, c.set), c.both) << "'" << c.text << "'";
    }
}

// The one-argument forms strip VT and FF, so they use kBlanks.
TEST(Blanks, TheDefaultSetIsFreeTextsBlank) {
    EXPECT_EQ(Trim("\f Data Source \v"), "Data Source");
    EXPECT_TRUE(IsBlank('\v'));
    EXPECT_FALSE(IsBlank('x'));
}
