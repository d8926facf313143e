/*
 * Maps code points to single bytes: ASCII and U+00A0..U+00FF keep their number, others go through
 * kHighControls, and one character without a byte fails the whole text.
 */
#include "windows1252.h"

#include "utf8.h"

#include <cstdint>

namespace platform::utf8 {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsUnassigned(char32_t cp) { return cp >= 0x80 && cp < 0xA0 && kHighControls[cp - 0x80] == 0; }

std::optional<char> ToWindows1252(char32_t cp, UnassignedBytes unassigned) {
    // Other C1 controls, such as U+0080, appear nowhere among the table's values, so they are
    // refused under both policies.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || (unassigned == UnassignedBytes::Kept && IsUnassigned(cp)))
        return static_cast<char>(cp);
    for (int k = 0; k < 32; ++k) {
        // The zero test stops the unassigned markers from matching; the index k of a match gives
        // byte 0x80 + k.
        if (kHighControls[k] != 0 && kHighControls[k] == cp)
            return static_cast<char>(0x80 + k);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, UnassignedBytes unassigned) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto cp = NextCodePoint(utf8, i);
        if (!cp)
            return std::nullopt;
        auto b = ToWindows1252(*cp, unassigned);
        if (!b)
            return std::nullopt;
        out += *b;
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        // Bytes without a table entry read as the code point of equal number, so converting back
        // with UnassignedBytes::Kept restores every byte.
        char32_t cp = b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0 ? kHighControls[b - 0x80] : b;
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace platform::utf8
