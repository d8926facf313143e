/*
 * Checks that TryStrToInt reads 32-bit integers in decimal and in hex with several prefixes. It
 * must leave the output untouched when it refuses a text. Each case goes through Parse, which
 * turns the bool-and-out-parameter form into an optional.
 */
#include "str_to_int.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace platform::sysutils;

namespace {

// Parse seeds the output with 12345 so that a failed parse which still writes to it is caught.
// Each case's text is chosen so that this sentinel can never be a correct result.
std::optional<int32_t> Parse(const std::string& text) {
    int32_t value = 12345;
    if (!TryStrToInt(text, value)) {
        EXPECT_EQ(value, 12345) << "a failed parse must leave the value alone: '" << text << "'";
        return std::nullopt;
    }
    return value;
}

}  // namespace

TEST(TryStrToInt, ReadsTheClassLibrarysIntegerSyntax) {
    // Only leading spaces are skipped; tabs and trailing spaces fail. A sign is allowed only on
    // decimal text. Hex takes $, x, X, 0x or 0X and is read as 32 unsigned bits, so $FFFFFFFF
    // gives -1. Extra leading zeros are fine ($000000050), but a ninth significant digit fails
    // ($100000000). Decimal text outside INT32_MIN..INT32_MAX fails, and fullwidth digits are
    // refused.
    struct Case { std::string text; std::optional<int32_t> expected; } cases[] = {
        {"8080", 8080},
        {"   8080", 8080},
        {"+80", 80},
        {"-1", -1},
        {"0", 0},
        {"007", 7},
        {"70000", 70000},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1F90", 0x1F90},
        {"x1f90", 0x1F90},
        {"X1F90", 0x1F90},
        {"0x1F90", 0x1F90},
        {"0X1f90", 0x1F90},
        {"  $50", 0x50},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", INT32_MAX},
        {"$000000050", 0x50},
        // Everything else is not a whole integer.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"80a", std::nullopt},
        {"80 ", std::nullopt},
        {"8 0", std::nullopt},
        {"\t80", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-80", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G0", std::nullopt},
        {"$100000000", std::nullopt},
        {"-$10", std::nullopt},
        {"+0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"80.0", std::nullopt},
        {"８０", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << "text '" << c.text << "'";
}
