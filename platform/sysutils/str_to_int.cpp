/*
 * Strips leading spaces, picks hex or decimal by the prefix, then parses the rest whole: any stray
 * character, trailing spaces included, fails, and value is written only on success.
 */
#include "str_to_int.h"

#include <cstdint>

namespace platform::sysutils {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the hex prefix at the start of text, or 0 when there is none.
size_t HexPrefix(std::string_view text) {
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) return 1;
    if (text.starts_with("0x") || text.starts_with("0X")) return 2;
    return 0;
}

bool ParseHex(std::string_view digits, int32_t& value) {
    if (digits.empty()) return false;
    uint64_t total = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return false;
        total = total * 16 + static_cast<uint64_t>(d);
        // The running total is kept in 64 bits and checked after each digit, so a value past 32
        // bits fails before the next digit could overflow; "$FFFFFFFF" passes at 4294967295 and is
        // cast to -1.
        if (total > UINT32_MAX) return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(total));
    return true;
}

bool ParseDecimal(std::string_view text, int32_t& value) {
    bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    // Negatives may reach one more than positives, so "-2147483648" parses while "2147483648"
    // fails.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
    int64_t total = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        total = total * 10 + (c - '0');
        if (total > limit) return false;
    }
    // total is at most 2^31 here, so negating it in 64 bits and narrowing is exact.
    value = static_cast<int32_t>(negative ? -total : total);
    return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (size_t prefix = HexPrefix(text)) return ParseHex(text.substr(prefix), value);
    return ParseDecimal(text, value);
}

}  // namespace platform::sysutils
