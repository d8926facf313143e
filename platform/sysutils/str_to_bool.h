// Reading a text as a boolean as the class library's StrToBool does: a number
// (non-zero is true) or the word True or False in any case.
#pragma once

#include <optional>
#include <string_view>

namespace platform::sysutils {

// The boolean text holds, or nullopt when it holds none. A number is a
// decimal with optional sign, fraction (after decimalSeparator, the user's
// locale's) and exponent, with blanks allowed before and after it; the words
// allow nothing around them.
std::optional<bool> TryStrToBool(std::string_view text, std::string_view decimalSeparator);

}  // namespace platform::sysutils
