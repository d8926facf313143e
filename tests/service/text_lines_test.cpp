/*
 * Checks that SplitLines breaks text at CR, LF and CRLF, keeping blank lines and yielding nothing
 * for empty input, and that FindLineValue finds the first name=value line whose name matches in
 * any letter case.
 */
#include "text_lines.h"

#include <gtest/gtest.h>

using namespace tollmere;

using Lines = std::vector<std::string>;

TEST(TextLines, SplitsAtEveryKindOfBreak) {
    struct Case { std::string text; Lines lines; };
    const Case cases[] = {
        {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"a=1\nb=2\n", {"a=1", "b=2"}},
        {"a=1\rb=2\r", {"a=1", "b=2"}},
        {"a=1\r\n\r\nb=2", {"a=1", "", "b=2"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
        {"", {}},
        {"\r\n", {""}},
    };
    // Each failing case prints its input text, so the report shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextLines, FirstLineWithTheNameWinsWhateverItsCase) {
    Lines lines = {"junk", "zkconnstr=Provider=X;Data Source=a=b;", "ZKCONNSTR=second", " DSType=1", "DSTYPE=2"};
    // Everything after the first '=' is the value, so the value's own '=' signs stay in it, and
    // the later upper-case line is never reached.
    EXPECT_EQ(FindLineValue(lines, "ZKConnStr"), "Provider=X;Data Source=a=b;");
    // Names are not trimmed: " DSType" is another name.
    EXPECT_EQ(FindLineValue(lines, "DSType"), "2");
    // A line without '=' gives no value, even when its whole text equals the name.
    EXPECT_EQ(FindLineValue(lines, "junk"), std::nullopt);
    EXPECT_EQ(FindLineValue(lines, "Missing"), std::nullopt);
}
