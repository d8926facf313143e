// Line handling shared by the configuration file and connection strings:
// text splits at CR LF, lone CR and lone LF; lines are "name=value".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollmere {

// A break at the very end adds no empty line; empty lines between breaks stay.
std::vector<std::string> SplitLines(std::string_view text);

// The name of a line is the text before its first "=", untrimmed.
std::optional<std::string> LineName(std::string_view line);

// The value of the first line whose name equals `name` without regard to case;
// nullopt when no line has that name.
std::optional<std::string> FindLineValue(const std::vector<std::string>& lines, std::string_view name);

// Index of the first line named `name` (without regard to case), or nullopt.
std::optional<size_t> FindLine(const std::vector<std::string>& lines, std::string_view name);

}  // namespace tollmere
