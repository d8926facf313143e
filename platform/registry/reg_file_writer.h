// Writing a root's keys in the registry editor's export format, over the file
// as it was read: the operator's lines (comments, lines the program cannot
// read, values it leaves alone) stay as they stood.
#pragma once

#include "reg_file_format.h"

#include <string>
#include <string_view>

namespace platform::registry {

// The bytes of read with hive's keys and values in it, in read's form (first
// line, encoding, line ends). A value that hive holds unchanged keeps its
// lines, a changed one is rewritten in place, a new one joins its key's last
// section; a new key gets a section of its own at the end. From an empty
// RegFile this is the whole file as the registry editor exports it. Throws
// ERegistryWriteError when a value cannot be written in the file's form (a
// REGEDIT4 file holds only what Windows-1252 holds).
std::string FormatRegFile(const RegFile& read, const RegHive& hive, std::string_view rootName);

// Throws ERegistryWriteError when value cannot be written in the format in
// any of its forms (a line break in its name, a text that is not UTF-8).
void CheckValueFits(const RegValue& value);

}  // namespace platform::registry
