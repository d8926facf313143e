#include "uuid_source.h"

#include <uuid/uuid.h>

#include <stdexcept>

namespace platform::uuid {

std::string NewUuidText() {
    uuid_t id;
    // A random UUID (version 4) needs no network address, unlike the
    // time-based kind, so its source never runs dry for want of one.
    uuid_generate_random(id);
    char text[37] = {};
    uuid_unparse_lower(id, text);
    std::string result(text);
    if (result.size() != 36)
        throw std::runtime_error("Unable to create GUID");
    return result;
}

}  // namespace platform::uuid
