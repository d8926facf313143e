/*
 * Decides whether a host goes around the proxy. ProxyByPassMatches removes the brackets of an IPv6
 * literal, splits the list into entries with Entries and tests each in turn: "<local>" matches a
 * host with neither dot nor colon, any other entry is a case-insensitive glob in which only "*" is
 * special. The first match answers true; an empty list matches nothing.
 */
#include "proxy_bypass.h"

#include "ascii_case.h"
#include "blanks.h"

#include <string>
#include <vector>

using namespace platform::sysutils;

namespace varnholt::admin {

namespace {

// Glob match with "*" only, without recursion: on a mismatch the last "*"
// takes one more character.
bool WildcardMatches(std::string_view pattern, std::string_view text) {
    // star holds the position of the last "*", resume the text position it has absorbed up to.
    // Pattern "*.intra" on "a.intra": "." fails on "a", so the star takes "a" and ".intra" then
    // matches.
    size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && LowerAscii(pattern[p]) == LowerAscii(text[t])) {
            ++p, ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string_view> Entries(std::string_view list) {
    std::vector<std::string_view> entries;
    size_t start = 0;
    // i also reaches list.size(), which flushes the last entry; runs of separators yield no empty
    // entries.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != ';' && !IsBlank(list[i]))
            continue;
        if (i > start) entries.push_back(list.substr(start, i - start));
        start = i + 1;
    }
    return entries;
}

}  // namespace

bool ProxyByPassMatches(std::string_view byPassList, std::string_view host) {
    // The size must exceed 2 so that "[]" is not cut down to an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    for (std::string_view entry : Entries(byPassList)) {
        if (entry == "<local>") {
            // The colon test keeps IPv6 literals, which have no dot, from counting as local names.
            if (host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos)
                return true;
        } else if (WildcardMatches(entry, host)) {
            return true;
        }
    }
    return false;
}

}  // namespace varnholt::admin
