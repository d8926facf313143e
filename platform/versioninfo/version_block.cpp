#include "version_block.h"

#include <vector>

namespace platform::versioninfo {

namespace {

// The strings of bytes up to the empty one that ends them; nullopt when that
// end is missing.
std::optional<std::vector<std::string_view>> SplitStrings(std::string_view bytes) {
    std::vector<std::string_view> strings;
    while (true) {
        size_t end = bytes.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        if (end == 0) return strings;
        strings.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
}

}  // namespace

std::optional<VersionValues> ParseVersionBlock(std::string_view bytes) {
    auto strings = SplitStrings(bytes);
    if (!strings || strings->size() % 2 != 0 || strings->size() < 4) return std::nullopt;
    if ((*strings)[0] != kVersionSignature || (*strings)[1] != kVersionFormat) return std::nullopt;
    if ((*strings)[2] != kTranslationPath) return std::nullopt;
    VersionValues values;
    for (size_t i = 2; i < strings->size(); i += 2)
        values.emplace(std::string((*strings)[i]), std::string((*strings)[i + 1]));
    return values;
}

}  // namespace platform::versioninfo
