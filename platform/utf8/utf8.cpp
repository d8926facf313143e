/*
 * Decodes and encodes single code points; IsValidUtf8 is NextCodePoint run to the end of the text,
 * and AppendUtf8 is its inverse for valid code points.
 */
#include "utf8.h"

#include <cstdint>

namespace platform::utf8 {

// i must be below text.size(): the lead byte is read before any bound check.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size())
        return std::nullopt;
    // The lead keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes: C3 A9 gives 0x03, then
    // (0x03 << 6) | 0x29 = U+00E9.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // kSmallest refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must
    // reach.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += extra + 1;
    return cp;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!NextCodePoint(text, i))
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
        return;
    }
    int extra = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    static const uint8_t kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out += char(kLead[extra] | (cp >> (6 * extra)));
    for (int k = extra - 1; k >= 0; --k)
        out += char(0x80 | ((cp >> (6 * k)) & 0x3F));
}

}  // namespace platform::utf8
