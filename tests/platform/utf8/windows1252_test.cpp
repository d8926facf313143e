#include "windows1252.h"

#include <gtest/gtest.h>

using namespace platform::utf8;

TEST(CodePage, ConvertsWhatWindows1252Holds) {
    EXPECT_EQ(Utf8ToWindows1252("abc"), "abc");
    EXPECT_EQ(Utf8ToWindows1252(""), "");
    EXPECT_EQ(Utf8ToWindows1252("caf\xC3\xA9"), "caf\xE9");          // é
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC" "5"), "\x80" "5");     // €
    EXPECT_EQ(Utf8ToWindows1252("\xC5\xB8"), "\x9F");                 // Ÿ
}

TEST(CodePage, RefusesWhatItCannotHoldOrRead) {
    for (std::string text : {"\xD0\xBF\xD0\xB0", "\xF0\x9F\x98\x80", "\xC2\x81", "\xE9", "\xC3", "\xC0\xAF",
                             "\xED\xA0\x80"})
        EXPECT_EQ(Utf8ToWindows1252(text), std::nullopt) << text;
}

TEST(CodePage, ReadsEveryWindows1252ByteAsUtf8) {
    EXPECT_EQ(Windows1252ToUtf8("caf\xE9 \x80 \x9F"), "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8");
    // Unassigned bytes become the C1 controls of the same number.
    EXPECT_EQ(Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

// Windows itself converts the five unassigned bytes back and forth unchanged;
// a file of that code page keeps every byte when asked to.
TEST(CodePage, KeepsTheUnassignedBytesWhenAsked) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all), UnassignedBytes::Kept), all);
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x81", UnassignedBytes::Kept), "\x81");
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x81"), std::nullopt);
    EXPECT_EQ(Utf8ToWindows1252("\xD0\xBF", UnassignedBytes::Kept), std::nullopt);
}
