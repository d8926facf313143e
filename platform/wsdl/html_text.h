// Escaping of text placed into HTML pages, content and quoted attributes alike.
#pragma once

#include <string>
#include <string_view>

std::string HtmlEscape(std::string_view text);
