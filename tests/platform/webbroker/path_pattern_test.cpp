/*
 * Tests the dispatch path matcher and the case-insensitive text helpers. The table shows a pattern
 * is compared from the path's leading "/" whether or not the pattern starts with one. Case is
 * ignored, "*" matches any run of characters and "?" matches exactly one. A path that lacks the
 * leading "/" never matches.
 */
#include "path_pattern.h"

#include <gtest/gtest.h>

using namespace platform::sysutils;
using namespace platform::webbroker;

// Each row is pattern, path and expected result. For example, "/a*b?d" matches "/AxxBcD": "*"
// takes "xx", "?" takes "c", and case is ignored. It fails on "/abd" because "?" needs one
// character between "b" and "d".
TEST(PathPattern, MatchesTheDispatchPatterns) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"soap*", "/soap/ITollmereService", true},
        {"soap*", "/SOAP", true},
        {"soap*", "/soapy", true},
        {"soap*", "soap/x", false},  // the pattern is anchored at "/"
        {"soap*", "/x/soap", false},
        {"wsdl*", "/wsdl", true},
        {"wsdl*", "/WSDL/ITollmereService", true},
        {"wsdl*", "/ws", false},
        {"/ws", "/ws", true},
        {"/ws", "/WS", true},
        {"/ws", "/wsdl", false},
        {"/a*b?d", "/AxxBcD", true},
        {"/a*b?d", "/abd", false},
        {"*", "/", true},
        {"", "/", true},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathMatchesPattern(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
}

TEST(PathPattern, SameTextIgnoresCaseOnly) {
    EXPECT_TRUE(SameText("/Ws", "/wS"));
    EXPECT_FALSE(SameText("/ws", "/ws/"));
    EXPECT_EQ(UpperCase("SoapAction-x"), "SOAPACTION-X");
}
