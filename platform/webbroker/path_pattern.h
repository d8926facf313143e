// Path matching of dispatch components and actions: wildcard patterns and
// exact paths, both without regard to letter case.
#pragma once

#include "ascii_case.h"

#include <string_view>

namespace platform::webbroker {

// A pattern that lacks a leading "/" gets one; "*" stands for any run of
// characters, "?" for one.
bool PathMatchesPattern(std::string_view pattern, std::string_view path);

}  // namespace platform::webbroker
