#include "ascii_case.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::sysutils;

// Each pair of texts: whether they are the same text, and whether the first
// starts with the second, both without regard to ASCII letter case.
TEST(AsciiCase, ComparisonFoldsAsciiLettersOnly) {
    struct Case { std::string text, other; bool same, startsWith; } cases[] = {
        {"GET", "get", true, true},
        {"Content-Length", "content-length", true, true},
        {"", "", true, true},
        {std::string("a\0b", 3), std::string("A\0B", 3), true, true},
        {"HTTP/1.1 200 OK", "http/", false, true},
        {"pwd=secret", "PWD", false, true},
        {"anything", "", false, true},
        {"/ws/", "/WS", false, true},
        {"/ws", "/ws/", false, false},
        {"HT", "HTTP/", false, false},
        {"abc", "abd", false, false},
        {"@", "`", false, false},          // one bit apart, as 'A' and 'a' are, yet no letters
        {"[x", "{", false, false},
        {"\xC9t\xE9", "\xE9T", false, false},  // Latin-1 letters stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' and '" + c.other + "'");
        EXPECT_EQ(SameText(c.text, c.other), c.same);
        EXPECT_EQ(SameText(c.other, c.text), c.same);
        EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.startsWith);
    }
}

TEST(AsciiCase, CaseConversionTouchesAsciiLettersOnly) {
    struct Case { std::string text, lower, upper; } cases[] = {
        {"SoapAction-x", "soapaction-x", "SOAPACTION-X"},
        {"Data Source", "data source", "DATA SOURCE"},
        {"0f8fad5b-d9cb", "0f8fad5b-d9cb", "0F8FAD5B-D9CB"},
        {"\xC9t\xE9", "\xC9t\xE9", "\xC9T\xE9"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(UpperCase(c.text), c.upper) << c.text;
    }
}
