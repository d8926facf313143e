#include "data_source_path.h"

#include "ascii_case.h"
#include "blanks.h"
#include "connection_string.h"
#include "text_lines.h"

using namespace platform::sysutils;
using namespace platform::db;

namespace tollmere {

namespace {

// Names are compared trimmed, as the connection reads them, so " Data Source"
// is the entry the connection uses.
std::optional<size_t> FindKey(const std::vector<std::string>& lines, std::string_view key) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = LineName(lines[i]);
        if (name && SameText(Trim(*name), key))
            return i;
    }
    return std::nullopt;
}

}  // namespace

std::string PrefixDataSource(std::string_view connectionString, std::string_view moduleFolder) {
    std::string text;
    for (char c : connectionString) {
        if (c == ';')
            text += "\r\n";
        else
            text += c;
    }
    std::vector<std::string> lines = SplitLines(text);

    auto found = FindKey(lines, "Data Source");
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
    // A quoted value may hide a ";" that the split above cut at, making a
    // second entry the connection would use instead of the one with the folder.
    RequireEachKeyOnce(result);
    return result;
}

}  // namespace tollmere
