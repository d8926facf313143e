// Windows-1252, the code page of the Windows programs this system replaces:
// the old servers hashed passwords as its bytes and wrote their configuration
// files in it, and the registry editor's older export (REGEDIT4) holds its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::utf8 {

// What becomes of U+0081, U+008D, U+008F, U+0090 and U+009D, the characters
// that the five bytes the code page leaves unassigned read as.
enum class UnassignedBytes {
    Refused,  // the code page lacks them
    Kept,     // they go back to their own bytes, as Windows converts them
};

// The Windows-1252 bytes of UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character that code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8,
                                             UnassignedBytes unassigned = UnassignedBytes::Refused);

// UTF-8 text of Windows-1252 bytes; the five bytes the code page leaves
// unassigned become the C1 controls of the same number, as Windows maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace platform::utf8
