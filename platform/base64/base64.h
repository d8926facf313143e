// Base64 text (standard alphabet, "=" padding) of byte strings, as the
// service's configuration file stores protected data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::base64 {

std::string Base64Encode(std::span<const uint8_t> bytes);

// nullopt unless text is canonical Base64: only the standard alphabet, the
// padding present, unused bits zero, no spaces or line breaks.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace platform::base64
