// The class library's two base errors of the desktop program: Exception carries
// a message the user is shown; EAbort ends an action silently (the operator cancelled).
#pragma once

#include <stdexcept>
#include <string>

namespace platform::sysutils {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
};

// Raised when the operator cancels; the application's exception box shows nothing for it.
class EAbort : public Exception {
public:
    EAbort();
};

}  // namespace platform::sysutils
