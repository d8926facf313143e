/*
 * Converts between the double day-count date-time and calendar fields or Unix milliseconds by way
 * of an exact millisecond count since 1899-12-30, and supplies "now" from a swappable clock.
 * ToTotalMs and FromTotalMs carry the sign rule, where a negative value's fraction still runs
 * forward, and the civil-date helpers turn day numbers into dates. NowUTC calls whichever function
 * clockInUse holds, which SetTestClock and UseClock replace atomically.
 */
#include "datetime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace platform::datetime {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number

// Days since 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Moves January and February to the end of the previous year, so the leap day falls last in a
    // March-based year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Milliseconds since 1899-12-30 00:00. A negative value's whole part counts
// days backwards while its fraction still runs forward through that day.
int64_t ToTotalMs(TDateTime value) {
    // Refuses NaN, infinities and more than 3,000,000 days either way, which keeps the millisecond
    // count far inside int64_t.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw std::invalid_argument("date-time value out of range: " + std::to_string(value));
    double whole = std::trunc(value);
    int64_t msOfDay = std::llround(std::fabs(value - whole) * kMsPerDay);
    // Rounding can reach a whole day: -1.9999999999 gives 86400000 ms of fraction, so the day
    // moves one further from zero (to -2) and the fraction becomes 0.
    if (msOfDay == kMsPerDay) {
        whole += value < 0 ? -1 : 1;
        msOfDay = 0;
    }
    return static_cast<int64_t>(whole) * kMsPerDay + msOfDay;
}

TDateTime FromTotalMs(int64_t total) {
    // Floors towards minus infinity: -1 ms gives day -1 and msOfDay 86399999, so the result is
    // about -1.99999999, which ToTotalMs turns back into -1 ms.
    int64_t day = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    int64_t msOfDay = total - day * kMsPerDay;
    double frac = static_cast<double>(msOfDay) / kMsPerDay;
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

TDateTime SystemUTC() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return UnixMsToDateTime(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// This copy's clock. Both are atomics, so a test may move them while other
// threads read the time.
std::atomic<TDateTime> pinnedUTC{0};
TDateTime PinnedUTC() { return pinnedUTC.load(); }
std::atomic<TUtcClock> clockInUse{&SystemUTC};

int64_t LocalOffsetMs(int64_t unixMs) {
    std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    // The offset in force at that instant, so daylight-saving changes apply to each moment;
    // tm_gmtoff is in seconds.
    localtime_r(&t, &local);
    return static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeFields& f) {
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > DaysInMonth(f.year, f.month) || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
        f.minute > 59 || f.second < 0 || f.second > 59 || f.millisecond < 0 || f.millisecond > 999)
        throw std::invalid_argument("invalid date or time");
    // Adding 25569 turns days since 1970 into days since 1899-12-30: 2000-01-01 is 10957 + 25569 =
    // 36526.
    int64_t day = DaysFromCivil(f.year, f.month, f.day) + kUnixEpochDay;
    int64_t ms = ((f.hour * 60 + f.minute) * 60 + f.second) * int64_t{1000} + f.millisecond;
    return FromTotalMs(day * kMsPerDay + ms);
}

DateTimeFields DecodeDateTime(TDateTime value) {
    int64_t total = ToTotalMs(value);
    int64_t day = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    int64_t ms = total - day * kMsPerDay;
    DateTimeFields f;
    CivilFromDays(day - kUnixEpochDay, f.year, f.month, f.day);
    f.millisecond = static_cast<int>(ms % 1000);
    f.second = static_cast<int>(ms / 1000 % 60);
    f.minute = static_cast<int>(ms / 60000 % 60);
    f.hour = static_cast<int>(ms / 3600000);
    return f;
}

TDateTime UnixMsToDateTime(int64_t unixMs) {
    return FromTotalMs(unixMs + kUnixEpochDay * kMsPerDay);
}

int64_t DateTimeToUnixMs(TDateTime value) {
    return ToTotalMs(value) - kUnixEpochDay * kMsPerDay;
}

TDateTime NowUTC() { return clockInUse.load()(); }

TDateTime NowLocal() {
    int64_t utc = DateTimeToUnixMs(NowUTC());
    return UnixMsToDateTime(utc + LocalOffsetMs(utc));
}

void SetTestClock(std::optional<TDateTime> utc) {
    if (!utc) return UseClock(nullptr);
    // The value is stored before the pointer is switched, so the first read through the pinned
    // clock already gets it.
    pinnedUTC.store(*utc);
    clockInUse.store(&PinnedUTC);
}

// nullptr falls back to the system clock, so NowUTC never calls through a null pointer.
void UseClock(TUtcClock clock) { clockInUse.store(clock ? clock : &SystemUTC); }

}  // namespace platform::datetime
