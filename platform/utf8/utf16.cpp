/*
 * Converts between UTF-16LE bytes and UTF-8 one unit or code point at a time, answering nullopt
 * rather than a partial result at the first bad input.
 */
#include "utf16.h"

#include "utf8.h"

#include <cstdint>

namespace platform::utf8 {

namespace {

char32_t UnitAt(std::string_view bytes, size_t i) {
    // The low byte comes first, as little-endian order requires; the caller must ensure i + 1 is
    // in range.
    return char32_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
}

bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

void AppendUnit(std::string& out, char32_t unit) {
    out += char(uint8_t(unit));
    out += char(uint8_t(unit >> 8));
}

}  // namespace

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes) {
    if (bytes.size() % 2)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = UnitAt(bytes, i);
        if (IsLowSurrogate(unit))
            return std::nullopt;
        if (IsHighSurrogate(unit)) {
            // A high surrogate needs two more bytes holding a low one: D83D then DE00 give 0x10000
            // + (0x3D << 10) + 0x200 = U+1F600.
            if (i + 3 >= bytes.size() || !IsLowSurrogate(UnitAt(bytes, i + 2)))
                return std::nullopt;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(bytes, i + 2) - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        std::optional<char32_t> cp = NextCodePoint(text, i);
        if (!cp)
            return std::nullopt;
        // NextCodePoint never yields a surrogate, so a code point below 0x10000 is always one
        // whole unit.
        if (*cp < 0x10000) {
            AppendUnit(out, *cp);
        } else {
            AppendUnit(out, 0xD800 + ((*cp - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((*cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace platform::utf8
