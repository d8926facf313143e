/*
 * Checks TryStrToBool. It answers for the words True and False in any letter case, and for a
 * number, where zero gives false and any other value true. The decimal separator is passed in.
 * Every other text gives nullopt.
 */
#include <gtest/gtest.h>

#include "str_to_bool.h"

using namespace platform::sysutils;

namespace {

struct BoolCase {
    const char* text;
    const char* separator;
    std::optional<bool> expected;
};

TEST(StrToBool, NumbersWordsAndTextsThatAreNeither) {
    // Spaces may surround a number ("  2  ") but not a word (" True"), and a trailing newline is
    // refused after either. The separator must be the one passed: "0.5" with "," fails. Exponents
    // are read, but hex, "1e" and doubled signs are not.
    const std::vector<BoolCase> cases = {
        {"True", ".", true},         {"TRUE", ".", true},         {"tRuE", ".", true},
        {"False", ".", false},       {"FALSE", ".", false},       {"1", ".", true},
        {"0", ".", false},           {"-1", ".", true},           {"+0", ".", false},
        {"  2  ", ".", true},        {" 0 ", ".", false},         {"0.0", ".", false},
        {"0.5", ".", true},          {".5", ".", true},           {"5.", ".", true},
        {"1e3", ".", true},          {"0E+7", ".", false},        {"2.5e-3", ".", true},
        {"0,5", ",", true},          {"0,0", ",", false},         {"0.5", ",", std::nullopt},
        {"0,5", ".", std::nullopt},  {"True\n", ".", std::nullopt}, {"1\n", ".", std::nullopt},
        {" True", ".", std::nullopt}, {"", ".", std::nullopt},    {"yes", ".", std::nullopt},
        {".", ".", std::nullopt},    {"1e", ".", std::nullopt},   {"--1", ".", std::nullopt},
        {"0x1", ".", std::nullopt},  {"1 2", ".", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with \"" + c.separator + "\"");
        EXPECT_EQ(TryStrToBool(c.text, c.separator), c.expected);
    }
}

}  // namespace
