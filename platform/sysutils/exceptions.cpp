/*
 * Constructors only: each message becomes std::runtime_error's what() text.
 */
#include "exceptions.h"

namespace platform::sysutils {

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

EAbort::EAbort() : Exception("Operation aborted") {}

}  // namespace platform::sysutils
