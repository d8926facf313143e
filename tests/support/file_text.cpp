/*
 * Reads and writes whole files in binary mode, so line endings pass through untranslated, and both
 * throw std::runtime_error naming the file.
 */
#include "file_text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Checked after writing, so failing to open and failing to write both throw.
    if (!out) throw std::runtime_error("cannot write " + file);
}
