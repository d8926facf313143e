// The version block a program file carries in its ELF section ".versioninfo":
// its layout, shared by the build-time generator and the reader.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::versioninfo {

// NUL-terminated UTF-8 strings in pairs, a value path then its value, ending
// with an empty path. The first pair is the signature, the second the
// translation table (language and code page pairs as eight hex digits each,
// separated by spaces), then one pair per string value:
//   "VS_VERSION_INFO" "1"
//   "\VarFileInfo\Translation" "040904E4"
//   "\StringFileInfo\040904E4\FileVersion" "2.5.3.40"  ...
inline constexpr const char* kVersionSection = ".versioninfo";
inline constexpr const char* kVersionSignature = "VS_VERSION_INFO";
inline constexpr const char* kVersionFormat = "1";
inline constexpr const char* kTranslationPath = "\\VarFileInfo\\Translation";

using VersionValues = std::map<std::string, std::string>;  // value path -> value

// The values of a block, or nullopt when bytes are not a block of this layout.
std::optional<VersionValues> ParseVersionBlock(std::string_view bytes);

}  // namespace platform::versioninfo
