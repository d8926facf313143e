#include "data_source_path.h"

#include "text_lines.h"

std::string PrefixDataSource(std::string_view connectionString, std::string_view moduleFolder) {
    std::string text;
    for (char c : connectionString) {
        if (c == ';')
            text += "\r\n";
        else
            text += c;
    }
    std::vector<std::string> lines = SplitLines(text);

    auto found = FindLine(lines, "Data Source");
    std::string oldValue = found ? lines[*found].substr(lines[*found].find('=') + 1) : "";
    std::string newValue = std::string(moduleFolder) + oldValue;
    if (newValue.empty()) {
        if (found)
            lines.erase(lines.begin() + static_cast<long>(*found));
    } else if (found) {
        lines[*found] = "Data Source=" + newValue;
    } else {
        lines.push_back("Data Source=" + newValue);
    }

    std::string result;
    for (const auto& line : lines)
        result += line + ";";
    return result;
}
