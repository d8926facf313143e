// Escaping of text placed into HTML or XML markup, content and quoted attributes alike.
#pragma once

#include <string>
#include <string_view>

namespace platform::webbroker {

std::string HtmlEscape(std::string_view text);

}  // namespace platform::webbroker
