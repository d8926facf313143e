// Windows-1252, the code page of the servers this one replaces: passwords were
// hashed as its bytes, and their configuration files hold its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::utf8 {

// The Windows-1252 bytes of UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character that code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// UTF-8 text of Windows-1252 bytes; the five bytes the code page leaves
// unassigned become the C1 controls of the same number, as Windows maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace platform::utf8
