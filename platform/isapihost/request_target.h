// The path a request names. The origin form ("/tollmere.dll/ws") is its
// path; the absolute form ("http://host:port/tollmere.dll/ws"), which a
// server must accept too (RFC 9112, 3.2.2), is served as the path after its
// scheme and authority.
#pragma once

#include <string_view>

namespace platform::isapihost {

// The path of the target the server passed (decoded, without the query);
// "/" for an absolute form without a path.
std::string_view TargetPath(std::string_view target);

// Whether the path of the target as sent (before decoding, query included)
// holds an encoded NUL, which the server's decoding would cut the path at.
bool PathHoldsEncodedNul(std::string_view rawTarget);

}  // namespace platform::isapihost
