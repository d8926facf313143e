#include "request_target.h"

#include "ascii_case.h"

using namespace platform::sysutils;

namespace platform::isapihost {

namespace {

// The length of an "http://" or "https://" at the start, in any letter case; 0 without one.
size_t SchemeLength(std::string_view target) {
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(target, scheme)) return scheme.size();
    return 0;
}

}  // namespace

std::string_view TargetPath(std::string_view target) {
    size_t scheme = SchemeLength(target);
    if (scheme == 0) return target;
    size_t path = target.find('/', scheme);
    return path == std::string_view::npos ? std::string_view("/") : target.substr(path);
}

bool PathHoldsEncodedNul(std::string_view rawTarget) {
    return rawTarget.substr(0, rawTarget.find('?')).find("%00") != std::string_view::npos;
}

}  // namespace platform::isapihost
