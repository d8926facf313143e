// The error the web-module layer raises for its own refusals (instance limit,
// a second web-module class).
#pragma once

#include <stdexcept>

namespace platform::webbroker {

class EWebBrokerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::webbroker
