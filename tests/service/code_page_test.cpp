/*
 * Checks conversion from UTF-8 to Windows-1252: characters that code page holds become single
 * bytes. Input with characters outside it, or input that cannot be read as UTF-8, gives no result.
 */
#include "code_page.h"

#include <gtest/gtest.h>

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
