// UTF-16LE, the text of the registry editor's files and of its hex(1) and
// hex(2) values, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::utf8 {

// UTF-8 text of UTF-16LE bytes; nullopt for an odd number of bytes or a
// surrogate without its pair.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);

// The UTF-16LE bytes of UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::string> Utf8ToUtf16Le(std::string_view text);

}  // namespace platform::utf8
