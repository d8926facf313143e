/*
 * Tries the text as a number first, then as the word True or False. The number is only scanned, to
 * learn whether any digit before or after the separator is non-zero, so no value is built and none
 * can overflow: " 0,00 " with separator "," reads as false. Only spaces count as blanks around a
 * number.
 */
#include "str_to_bool.h"

#include "ascii_case.h"

namespace platform::sysutils {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from pos; returns whether any of them is not zero.
bool SkipDigits(std::string_view text, size_t& pos, size_t& count) {
    bool nonZero = false;
    // count grows for every digit, zero or not, so the caller can tell no digits from all zeros.
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++count) nonZero |= text[pos] != '0';
    return nonZero;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

void SkipSign(std::string_view text, size_t& pos) {
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
}

// Whether a number is zero; nullopt when text is no number.
std::optional<bool> NumberIsZero(std::string_view text, std::string_view separator) {
    size_t pos = 0, digits = 0;
    SkipBlanks(text, pos);
    SkipSign(text, pos);
    bool nonZero = SkipDigits(text, pos, digits);
    // An empty separator turns the fraction off.
    if (!separator.empty() && text.substr(pos).starts_with(separator)) {
        pos += separator.size();
        nonZero |= SkipDigits(text, pos, digits);
    }
    if (digits == 0) return std::nullopt;
    // An exponent cannot make a number zero or non-zero, so its digits need only exist: "0e5" is
    // zero, and "1e" is no number.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exponentDigits = 0;
        SkipSign(text, ++pos);
        SkipDigits(text, pos, exponentDigits);
        if (exponentDigits == 0) return std::nullopt;
    }
    SkipBlanks(text, pos);
    if (pos != text.size()) return std::nullopt;
    return !nonZero;
}

}  // namespace

std::optional<bool> TryStrToBool(std::string_view text, std::string_view decimalSeparator) {
    if (std::optional<bool> zero = NumberIsZero(text, decimalSeparator)) return !*zero;
    if (SameText(text, "True")) return true;
    if (SameText(text, "False")) return false;
    return std::nullopt;
}

}  // namespace platform::sysutils
