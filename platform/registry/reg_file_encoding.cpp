/*
 * Converts between a registry file's bytes and the UTF-8 text the reader and writer work on, for
 * the three forms. DetectRegFileForm picks the form, and DecodeRegText turns the bytes into text.
 * FormHolds tells the writer whether new text fits the form, and EncodeRegText turns text back
 * into bytes of the same form, adding back the UTF-16LE byte-order mark that decoding strips.
 * TextOfHexData and HexDataOfText do the same for hex(1) and hex(2) value bytes.
 */
#include "reg_file_encoding.h"

#include "blanks.h"
#include "reg_hive.h"
#include "utf16.h"
#include "utf8.h"
#include "windows1252.h"

#include <algorithm>

using namespace platform::sysutils;
using namespace platform::utf8;

namespace platform::registry {

namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
// The length is given explicitly, because the literal alone would end at its NUL.
constexpr std::string_view kLineFeedUtf16Le{"\n\0", 2};

// Every byte of a REGEDIT4 file reads back as itself, the five the code page
// leaves unassigned too, so lines the writer keeps keep their bytes.
constexpr UnassignedBytes kRegedit4Bytes = UnassignedBytes::Kept;

// Returns the first line with its trailing blanks trimmed, or the last line even when it is blank;
// "\r\n\r\nREGEDIT4\r\n" yields "REGEDIT4".
std::string_view FirstLineNotBlank(std::string_view bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string_view line = TrimRight(bytes.substr(start, end - start), kBlanksAndBreaks);
        if (!line.empty() || end == std::string_view::npos)
            return line;
        start = end + 1;
    }
    return {};
}

// Line by line, so that a fault is found at its line.
std::optional<std::string> DecodeUtf16LeLines(std::string_view bytes, size_t& badLine) {
    std::string text;
    badLine = 0;
    // badLine counts the lines already decoded, so on failure it indexes the bad line.
    for (size_t start = 0; start < bytes.size(); ++badLine) {
        size_t end = start;
        // Steps by whole code units, so only a code unit 0x000A at an even offset ends a line.
        while (end < bytes.size() && bytes.substr(end, 2) != kLineFeedUtf16Le)
            end += 2;
        // The line keeps its line feed; min clamps the last line, which has no line feed or has an
        // odd trailing byte.
        end = std::min(end + 2, bytes.size());
        std::optional<std::string> line = Utf16LeToUtf8(bytes.substr(start, end - start));
        if (!line)
            return std::nullopt;
        text += *line;
        start = end;
    }
    return text;
}

}  // namespace

std::string_view RegFileHeader(RegFileForm form) {
    return form == RegFileForm::Regedit4 ? "REGEDIT4" : "Windows Registry Editor Version 5.00";
}

RegFileForm DetectRegFileForm(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom))
        return RegFileForm::Utf16Le;
    // A UTF-8 byte-order mark before "REGEDIT4" makes this comparison fail, so such a file is
    // taken as UTF-8.
    if (FirstLineNotBlank(bytes) == RegFileHeader(RegFileForm::Regedit4))
        return RegFileForm::Regedit4;
    return RegFileForm::Utf8;
}

std::optional<std::string> DecodeRegText(std::string_view bytes, RegFileForm form, size_t& badLine) {
    badLine = 0;
    switch (form) {
    case RegFileForm::Utf16Le:
        // The mark is dropped here; EncodeRegText puts it back.
        return DecodeUtf16LeLines(bytes.substr(kUtf16LeBom.size()), badLine);
    case RegFileForm::Regedit4:
        return Windows1252ToUtf8(bytes);
    case RegFileForm::Utf8:
        break;
    }
    // UTF-8 bytes pass unchecked; the parser validates the quoted text itself.
    return std::string(bytes);
}

bool FormHolds(RegFileForm form, std::string_view text) {
    switch (form) {
    case RegFileForm::Utf16Le:
        // UTF-16LE can encode any valid UTF-8 text.
        return IsValidUtf8(text);
    case RegFileForm::Regedit4:
        return Utf8ToWindows1252(text, kRegedit4Bytes).has_value();
    case RegFileForm::Utf8:
        break;
    }
    return true;
}

std::string EncodeRegText(std::string_view text, RegFileForm form) {
    std::optional<std::string> bytes;
    switch (form) {
    case RegFileForm::Utf16Le:
        bytes = Utf8ToUtf16Le(text);
        if (bytes)
            bytes->insert(0, kUtf16LeBom);
        break;
    case RegFileForm::Regedit4:
        bytes = Utf8ToWindows1252(text, kRegedit4Bytes);
        break;
    case RegFileForm::Utf8:
        bytes = std::string(text);
        break;
    }
    if (!bytes)
        throw ERegistryError("The registry text holds characters its file's form cannot hold");
    return std::move(*bytes);
}

std::optional<std::string> TextOfHexData(RegFileForm form, std::string_view bytes) {
    if (form == RegFileForm::Regedit4)
        return Windows1252ToUtf8(bytes);
    // UTF-8 files are still version 5.00 exports, so their hex text data is UTF-16LE, as in the
    // editor's own form.
    return Utf16LeToUtf8(bytes);
}

std::optional<std::string> HexDataOfText(RegFileForm form, std::string_view text) {
    if (form == RegFileForm::Regedit4)
        return Utf8ToWindows1252(text, kRegedit4Bytes);
    return Utf8ToUtf16Le(text);
}

}  // namespace platform::registry
