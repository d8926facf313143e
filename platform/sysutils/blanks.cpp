/*
 * Trimming returns slices of the caller's text and copies nothing, so a result is valid only while
 * that text lives.
 */
#include "blanks.h"

namespace platform::sysutils {

bool IsBlank(char c, std::string_view blanks) { return blanks.find(c) != std::string_view::npos; }

std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
    size_t start = text.find_first_not_of(blanks);
    // When text is empty or all blanks, the answer is an empty view rather than a slice of text.
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view TrimRight(std::string_view text, std::string_view blanks) {
    size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    return TrimRight(TrimLeft(text, blanks), blanks);
}

}  // namespace platform::sysutils
