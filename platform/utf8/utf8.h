// Strict UTF-8 decoding: overlong forms, surrogates, code points past U+10FFFF
// and cut sequences are refused, so invalid text is caught at the edge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::utf8 {

// The code point starting at `i`, advancing `i` past it; nullopt (with `i`
// unchanged) when the bytes there are not valid UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of code point cp (at most U+10FFFF, not a surrogate).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform::utf8
