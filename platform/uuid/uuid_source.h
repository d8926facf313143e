// Random UUIDs in their standard 36-character text form, in place of the
// RPC runtime's UuidCreate / UuidToString pair.
#pragma once

#include <string>

namespace platform::uuid {

// A new random UUID such as "1b4e28ba-2fa1-11d2-883f-0016d3cca427" (lower case).
// Throws std::runtime_error when no UUID can be made; never answers empty text.
std::string NewUuidText();

}  // namespace platform::uuid
