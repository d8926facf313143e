// Integer text in the class library's syntax, as the user types it into a
// number field: leading blanks, then a signed decimal or "$"/"x"/"0x" hex.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::sysutils {

// True when the whole of text is one 32-bit integer: optional leading blanks,
// then either an optional sign and decimal digits, or hexadecimal digits (either
// case) after "$", "x" or "0x". Hex takes up to 32 bits ("$FFFFFFFF" is -1).
bool TryStrToInt(std::string_view text, int32_t& value);

}  // namespace platform::sysutils
