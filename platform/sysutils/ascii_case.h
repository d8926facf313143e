// Comparing and converting text without regard to letter case. Only ASCII
// letters fold: the texts compared are protocol tokens, file and key names,
// whose case rules are ASCII's whatever locale the process runs in.
#pragma once

#include <string>
#include <string_view>

namespace platform::sysutils {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// True when a and b are the same text but for the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);

// True when text begins with prefix, without regard to ASCII letter case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);

}  // namespace platform::sysutils
