/*
 * Splits text into lines and finds "name=value" lines by name without regard to case;
 * FindLineValue rests on FindLine, which rests on LineName.
 */
#include "text_lines.h"

#include "ascii_case.h"

using namespace platform::sysutils;

namespace tollmere {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one break: "a\r\n\r\nb\n" yields "a", "", "b", and the
        // final LF adds no empty line because start then equals the text's size.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::optional<std::string> LineName(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(0, eq));
}

std::optional<size_t> FindLine(const std::vector<std::string>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto lineName = LineName(lines[i]);
        if (lineName && SameText(*lineName, name))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> FindLineValue(const std::vector<std::string>& lines, std::string_view name) {
    auto index = FindLine(lines, name);
    if (!index)
        return std::nullopt;
    const std::string& line = lines[*index];
    // The matched line has a name, so it holds an "="; the value is everything after the first
    // one, any further "=" included.
    return line.substr(line.find('=') + 1);
}

}  // namespace tollmere
