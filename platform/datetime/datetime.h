// Date-time values as the service stores them: days since 1899-12-30 00:00 as a
// double, the fraction being the time of day (2000-01-01 is 36526.0), and the
// clock that says what "now" is. Tests may pin UTC now with SetTestClock.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::datetime {

using TDateTime = double;

struct DateTimeFields {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTimeFields&) const = default;
};

// Throws std::invalid_argument when a field is out of its range.
TDateTime EncodeDateTime(const DateTimeFields& f);
DateTimeFields DecodeDateTime(TDateTime value);

// Unix time in milliseconds (since 1970-01-01 00:00 UTC), to the millisecond.
TDateTime UnixMsToDateTime(int64_t unixMs);
int64_t DateTimeToUnixMs(TDateTime value);

TDateTime NowUTC();
TDateTime NowLocal();

// Pins the value NowUTC returns (and NowLocal, shifted by the local offset),
// for every thread of the process and every module loaded into it, each
// holding its own copy of this library; std::nullopt returns to the real clock.
// A test-only seam: the service and Varnholt never call it.
void SetTestClock(std::optional<TDateTime> utc);

}  // namespace platform::datetime
