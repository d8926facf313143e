/*
 * Case-blind comparison and conversion by LowerAscii and UpperAscii: bytes other than ASCII
 * letters, UTF-8 bytes among them, are left as they are.
 */
#include "ascii_case.h"

#include <algorithm>

namespace platform::sysutils {

bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test keeps substr within text; an empty prefix matches any text.
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), LowerAscii);
    return out;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), UpperAscii);
    return out;
}

}  // namespace platform::sysutils
