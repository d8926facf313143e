// Base64 (standard alphabet, '=' padding, one line) for HTTP basic credentials.
#pragma once

#include <string>
#include <string_view>

std::string Base64Encode(std::string_view bytes);
