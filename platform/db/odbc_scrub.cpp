#include "odbc_scrub.h"

#include "ascii_case.h"
#include "blanks.h"

#include <algorithm>
#include <cctype>

using namespace platform::sysutils;

namespace platform::db {

namespace {

const char* const kPasswordKeys[] = {"pwd", "password"};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t SkipBlanks(const std::string& text, size_t pos) {
    return std::min(text.find_first_not_of(kLineBlanks, pos), text.size());
}

// Where the "=" of a password attribute whose name starts at `pos` stands, or npos.
size_t PasswordEquals(const std::string& text, size_t pos) {
    if (pos > 0 && IsNameChar(text[pos - 1])) return std::string::npos;
    for (const char* key : kPasswordKeys) {
        if (!StartsWithNoCase(std::string_view(text).substr(pos), key)) continue;
        const size_t end = pos + std::char_traits<char>::length(key);
        if (end < text.size() && IsNameChar(text[end])) continue;
        const size_t eq = SkipBlanks(text, end);
        if (eq < text.size() && text[eq] == '=') return eq;
    }
    return std::string::npos;
}

// The end of a value that starts at `pos`: braced ("}}" inside stands for
// "}"), quoted (a doubled quote stands for one), or plain up to ";".
size_t ValueEnd(const std::string& text, size_t pos) {
    if (pos >= text.size()) return pos;
    const char open = text[pos];
    if (open == '{' || open == '"' || open == '\'') {
        const char close = open == '{' ? '}' : open;
        for (size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] != close) continue;
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    size_t end = text.find(';', pos);
    return end == std::string::npos ? text.size() : end;
}

}  // namespace

std::string ScrubPassword(const std::string& text) {
    std::string out;
    size_t copied = 0;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const size_t eq = PasswordEquals(text, pos);
        if (eq == std::string::npos) continue;
        const size_t start = SkipBlanks(text, eq + 1);
        const size_t end = ValueEnd(text, start);
        if (end == start) continue;  // an empty password reveals nothing
        out.append(text, copied, start - copied);
        out += "***";
        copied = end;
        pos = end - 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace platform::db
