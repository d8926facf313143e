// The registry editor's export format ("Windows Registry Editor Version 5.00"),
// in which each root's keys are kept as a text file an operator can read, edit
// and import on Windows: UTF-8 here, CR LF line ends, texts of hex(1)/hex(2)
// values in UTF-16LE as the registry editor writes them.
#pragma once

#include "reg_hive.h"

#include <string>
#include <string_view>

// Reads the text of rootName's file (e.g. "HKEY_CURRENT_USER"). Throws
// ERegistryError "The registry file <file> is damaged at line <n>: <why>".
RegHive ParseRegFile(std::string_view text, std::string_view rootName, const std::string& file);

// Writes every key of hive, each in its own section, values in their order.
// Throws ERegistryError when a value cannot be written in the format.
std::string FormatRegFile(const RegHive& hive, std::string_view rootName);
