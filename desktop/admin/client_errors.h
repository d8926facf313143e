// The two error kinds of the desktop program: Exception carries a message the
// user is shown; EAbort ends an action silently (the operator cancelled).
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
};

// Raised when the operator cancels; callers catch it and show nothing.
class EAbort : public Exception {
public:
    EAbort();
};
