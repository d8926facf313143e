/*
 * Tests the day-count time format, where 0.0 is 1899-12-30 at midnight and the fraction is the
 * time of day. It covers known days, round trips through Unix milliseconds and rejection of
 * invalid fields. It also covers the test clock that pins or supplies NowUTC, including while
 * other threads read it.
 */
#include "datetime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform::datetime;

// Pairs fields with the day count they must encode to and decode from.
struct CalendarCase {
    DateTimeFields fields;
    TDateTime value;
};

class DateTimeCalendar : public testing::TestWithParam<CalendarCase> {};

TEST_P(DateTimeCalendar, EncodesAndDecodes) {
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.fields), c.value);
    EXPECT_EQ(DecodeDateTime(c.value), c.fields);
}

// For example, 2000-01-01 lies 36526 days after the zero day, and 06:00 adds 0.25. 06:00 on
// 1899-12-29 is therefore -1.25, not -0.75.
INSTANTIATE_TEST_SUITE_P(
    KnownDays, DateTimeCalendar,
    testing::Values(CalendarCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},
                    CalendarCase{{2000, 1, 1, 0, 0, 0, 0}, 36526.0},
                    CalendarCase{{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
                    CalendarCase{{2000, 1, 1, 6, 0, 0, 0}, 36526.25},
                    CalendarCase{{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
                    // Before the zero day the whole part counts back, the fraction forward.
                    CalendarCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25},
                    CalendarCase{{1899, 12, 29, 0, 0, 0, 0}, -1.0}));

TEST(DateTime, KeepsMillisecondsThroughUnixTime) {
    const int64_t ms = 1765707845123;  // 2025-12-14 10:24:05.123 UTC
    TDateTime value = UnixMsToDateTime(ms);
    EXPECT_EQ(DateTimeToUnixMs(value), ms);
    DateTimeFields f = DecodeDateTime(value);
    EXPECT_EQ(f, (DateTimeFields{2025, 12, 14, 10, 24, 5, 123}));
    // One millisecond is 1/86400000 of a day, and adding it must move the Unix time by exactly
    // one, not lose it to rounding.
    EXPECT_EQ(DateTimeToUnixMs(value + 1.0 / 86400000), ms + 1);
}

TEST(DateTime, RefusesFieldsOutOfRange) {
    // Each case holds one field just past its range: 2001 is no leap year, then month 13, hour 24
    // and 1000 ms.
    for (DateTimeFields f : {DateTimeFields{2001, 2, 29}, DateTimeFields{2000, 13, 1},
                             DateTimeFields{2000, 1, 1, 24}, DateTimeFields{2000, 1, 1, 0, 0, 0, 1000}})
        EXPECT_THROW(EncodeDateTime(f), std::invalid_argument);
}

namespace {

// The system's clock, within a minute.
void ExpectSystemClock() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    TDateTime system = UnixMsToDateTime(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    // 1.0/1440 of a day is one minute.
    EXPECT_NEAR(NowUTC(), system, 1.0 / 1440);
}

}  // namespace

TEST(DateTime, TestClockPinsUtcNowUntilReleased) {
    TDateTime pinned = EncodeDateTime({2026, 12, 14, 9, 30, 0, 0});
    SetTestClock(pinned);
    EXPECT_EQ(NowUTC(), pinned);
    SetTestClock(std::nullopt);
    // Releasing the pin must bring back the system time, not keep the pinned value.
    EXPECT_NE(NowUTC(), pinned);
    ExpectSystemClock();
}

TEST(DateTime, AHandedClockAnswersUntilTakenBack) {
    UseClock([] { return 45000.25; });
    EXPECT_EQ(NowUTC(), 45000.25);
    // nullptr hands the clock back to the system.
    UseClock(nullptr);
    ExpectSystemClock();
}

// Earlier builds let the environment pin the clock, read on every call.
TEST(DateTime, NoEnvironmentVariableMovesTheClock) {
    // The value, in the form pid:days, names this very process, so only the absence of any
    // environment lookup keeps NowUTC on the system clock.
    const std::string pinned = std::to_string(getpid()) + ":45000.5";
    setenv("TOLLMERE_TEST_CLOCK", pinned.c_str(), 1);
    ExpectSystemClock();
    unsetenv("TOLLMERE_TEST_CLOCK");
}

// The service's threads read the time while a test moves the clock.
TEST(DateTime, ThreadsReadTheClockWhileATestMovesIt) {
    // The same day at 10:00 and at 11:00, so a reader can tell either value from anything else.
    const TDateTime early = EncodeDateTime({2026, 12, 14, 10, 0}), late = EncodeDateTime({2026, 12, 14, 11, 0});
    SetTestClock(early);
    std::atomic<bool> moving{true};
    std::atomic<int> strays{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (moving.load())
                if (TDateTime now = NowUTC(); now != early && now != late) ++strays;
        });
    // 20000 switches: odd i sets early, even i sets late.
    for (int i = 0; i < 20000; ++i) SetTestClock(i % 2 ? early : late);
    moving.store(false);
    for (auto& reader : readers) reader.join();
    // Released before the check so that later tests read the system clock even if this one fails.
    SetTestClock(std::nullopt);
    EXPECT_EQ(strays.load(), 0);
}
