// The byte forms of a registry file, as the registry editor exports them:
// "Windows Registry Editor Version 5.00" in UTF-16LE with a byte-order mark
// (the editor's own) or in UTF-8 (how this layer writes a new file), and the
// older "REGEDIT4" in Windows-1252. The reader and writer work on UTF-8 text;
// a file is written back in the form it was read in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

enum class RegFileForm { Utf8, Utf16Le, Regedit4 };

// The first line of a file of that form.
std::string_view RegFileHeader(RegFileForm form);

// The form of a file's bytes: UTF-16LE by its byte-order mark, REGEDIT4 by its
// first line that is not blank, else UTF-8.
RegFileForm DetectRegFileForm(std::string_view bytes);

// The file's text as UTF-8: a UTF-8 file's bytes as they are (a byte-order
// mark included), a UTF-16LE file's after its byte-order mark. nullopt when a
// UTF-16LE file is not UTF-16 text; badLine then counts the lines before the
// first one that is not.
std::optional<std::string> DecodeRegText(std::string_view bytes, RegFileForm form, size_t& badLine);

// Whether text written anew can be stored in a file of that form: in a UTF-8
// file any bytes, in a UTF-16LE file valid UTF-8, in a REGEDIT4 file what
// Windows-1252 holds.
bool FormHolds(RegFileForm form, std::string_view text);

// The bytes of a file of that form holding text read from such a file or
// checked with FormHolds. Throws ERegistryError when it holds anything else.
std::string EncodeRegText(std::string_view text, RegFileForm form);

// A text value written as hex(1) or hex(2) data: UTF-16LE bytes with the
// closing NUL, Windows-1252 bytes in a REGEDIT4 file. The UTF-8 text of such
// bytes, and the bytes of a text; nullopt when they do not convert.
std::optional<std::string> TextOfHexData(RegFileForm form, std::string_view bytes);
std::optional<std::string> HexDataOfText(RegFileForm form, std::string_view text);

}  // namespace platform::registry
