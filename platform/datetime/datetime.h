// Date-time values as the service stores them: days since 1899-12-30 00:00 as a
// double, the fraction being the time of day (2000-01-01 is 36526.0), and the
// clock that says what "now" is: the system's, unless a test pins it or hands
// in a clock of its own.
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

// Read from this copy of the library's clock: the program and every module
// it loads each link a copy of their own.
TDateTime NowUTC();
TDateTime NowLocal();

// A source of UTC now.
using TUtcClock = TDateTime (*)();

// Test seams: the service and Varnholt never call them. Both may be called
// while other threads read the time.
//
// Pins the value NowUTC returns (and NowLocal, shifted by the local offset)
// for every thread, and for every module handed this copy's NowUTC (UseClock);
// std::nullopt returns to the system's clock.
void SetTestClock(std::optional<TDateTime> utc);
// Makes NowUTC answer what `clock` answers: a module's copy follows the test
// program's clock when handed its NowUTC. nullptr returns to the system's clock.
void UseClock(TUtcClock clock);

}  // namespace platform::datetime
