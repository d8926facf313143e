#include "exceptions.h"

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

EAbort::EAbort() : Exception("Operation aborted") {}
