// Reading the registry editor's export format, in which each root's keys are
// kept as a text file an operator can read, edit and import on Windows: the
// "Windows Registry Editor Version 5.00" form in UTF-8 or UTF-16LE, or the
// older "REGEDIT4" form in Windows-1252 (reg_file_encoding.h), CR LF or LF
// line ends. Every line is kept as it stood, so that a rewrite touches only
// what changed, and the file keeps its form.
#pragma once

#include "reg_file_encoding.h"
#include "reg_hive.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// One stretch of a registry file's text (as UTF-8), with its line ends, as it stood.
struct RegFilePart {
    enum class Kind {
        Other,  // the header, a blank or comment line, or a line that holds no key or value
        Key,    // a key's line: a section of that key begins
        Value,  // a value's line, or lines when its hex data goes on
    };
    Kind kind = Kind::Other;
    std::string text;
    std::string keyPath;  // Key and Value: the key, as the hive names it
    RegValue value;       // Value: as the line holds it
};

// A registry file as read: its keys and values, and all of its text.
struct RegFile {
    RegHive hive;
    std::vector<RegFilePart> parts;  // empty when the file was empty or blank
    RegFileForm form = RegFileForm::Utf8;
    std::string lineEnd = "\r\n";   // the header's, for lines written anew
};

// Reads the bytes of rootName's file (e.g. "HKEY_CURRENT_USER"). A line that
// cannot be read (a damaged value, junk, a key outside the root and the values
// of its section) holds nothing and is kept as it stands. Throws ERegistryError
// "The registry file <file> is damaged at line <n>: <why>" only when the bytes
// are no such file at all: another first line, big-endian UTF-16, or UTF-16LE
// that does not decode.
RegFile ParseRegFile(std::string_view bytes, std::string_view rootName, const std::string& file);

}  // namespace platform::registry
