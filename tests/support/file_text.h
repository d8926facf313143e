// Whole files as text, byte for byte, for tests that set up or inspect files.
#pragma once

#include <string>

// Throws std::runtime_error naming the file when it cannot be read.
std::string ReadText(const std::string& file);
void WriteText(const std::string& file, const std::string& text);
