// What counts as a blank, and trimming blanks off text. kBlanks is the blank
// of free text; a format that names its own white space keeps it, so its
// readers pass the set the format gives.
#pragma once

#include <string_view>

namespace platform::sysutils {

// The white space of C's isspace in the "C" locale.
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";
// Space and tab: the blanks within one line: HTTP's optional white space, and
// those of registry and configuration-file lines and of ODBC attributes.
inline constexpr std::string_view kLineBlanks = " \t";
// Space, tab, carriage return and line feed: a line's blanks with its end,
// and XML's white space.
inline constexpr std::string_view kBlanksAndBreaks = " \t\r\n";

bool IsBlank(char c, std::string_view blanks = kBlanks);

std::string_view TrimLeft(std::string_view text, std::string_view blanks = kBlanks);
std::string_view TrimRight(std::string_view text, std::string_view blanks = kBlanks);
std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks);

}  // namespace platform::sysutils
