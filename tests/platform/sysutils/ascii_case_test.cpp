#include "ascii_case.h"

#include <gtest/gtest.h>

#include <string>

TEST(AsciiCase, SameTextFoldsAsciiLettersOnly) {
    struct Case { std::string a, b; bool same; } cases[] = {
        {"GET", "get", true},
        {"/Ws", "/wS", true},
        {"Content-Length", "content-length", true},
        {"", "", true},
        {"/ws", "/ws/", false},
        {"abc", "abd", false},
        {"@", "`", false},           // one bit apart, as 'A' and 'a' are, yet no letters
        {"[", "{", false},
        {"\xC9", "\xE9", false},     // Latin-1 letters stay as they are
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << "'" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(SameText(c.b, c.a), c.same) << "'" << c.b << "' '" << c.a << "'";
    }
}

TEST(AsciiCase, StartsWithNoCaseNeedsTheWholePrefix) {
    struct Case { std::string text, prefix; bool starts; } cases[] = {
        {"HTTP/1.1 200 OK", "http/", true},
        {"www-authenticate: Basic", "WWW-Authenticate:", true},
        {"pwd=secret", "PWD", true},
        {"/Tollmere/soap", "/tollmere", true},
        {"anything", "", true},
        {"HT", "HTTP/", false},
        {"/tollmerex", "/tollmere/", false},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithNoCase(c.text, c.prefix), c.starts) << "'" << c.text << "' '" << c.prefix << "'";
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
