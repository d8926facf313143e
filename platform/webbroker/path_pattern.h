// Path matching of dispatch components and actions: wildcard patterns and
// exact paths, both without regard to letter case.
#pragma once

#include <string>
#include <string_view>

// A pattern that lacks a leading "/" gets one; "*" stands for any run of
// characters, "?" for one.
bool PathMatchesPattern(std::string_view pattern, std::string_view path);

// Exact comparison without regard to (ASCII) letter case.
bool SameText(std::string_view a, std::string_view b);

std::string UpperCase(std::string_view text);
