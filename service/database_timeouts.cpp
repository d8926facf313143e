#include "database_timeouts.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace platform::db;

namespace tollmere {

namespace {

// No wait without end: a peer that never answers must not hold a worker for ever.
constexpr int kMaxSeconds = 3600;

// The setting's value, or `fallback` when it is not set.
int SecondsSetting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    const std::string value = text;
    int seconds = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (ec != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > kMaxSeconds)
        throw std::runtime_error(std::string("The setting ") + name + " must be a whole number of seconds from 1 to " +
                                 std::to_string(kMaxSeconds) + ", not '" + value + "'");
    return seconds;
}

}  // namespace

void ApplyDatabaseTimeouts(TADOConnection& connection) {
    connection.SetConnectionTimeout(SecondsSetting(kLoginTimeoutSetting, connection.ConnectionTimeout()));
    connection.SetCommandTimeout(SecondsSetting(kQueryTimeoutSetting, connection.CommandTimeout()));
}

}  // namespace tollmere
