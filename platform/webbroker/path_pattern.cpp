/*
 * Matches request paths against "*" and "?" wildcard patterns ignoring ASCII letter case, adding a
 * leading "/" to patterns that lack one.
 */
#include "path_pattern.h"

using namespace platform::sysutils;

namespace platform::webbroker {

namespace {

// Iterative wildcard match with one back-tracking point per "*".
bool WildcardMatch(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    // starP is the last "*" seen, starT the text position that "*" has absorbed up to.
    size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last "*" absorbs one more character and matching resumes after it:
            // "/s*x" against "/sabx" backs up twice before "x" matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool PathMatchesPattern(std::string_view pattern, std::string_view path) {
    if (pattern.empty() || pattern.front() != '/') {
        // "soap*" becomes "/soap*" and so matches "/SOAP/IFoo"; an empty pattern becomes "/" and
        // matches only "/".
        std::string anchored = "/" + std::string(pattern);
        return WildcardMatch(anchored, path);
    }
    return WildcardMatch(pattern, path);
}

}  // namespace platform::webbroker
