// Passwords were hashed as Windows-1252 bytes by the servers this one replaces;
// converting the same way keeps the hashes they stored valid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Windows-1252 bytes of UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character that code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);
