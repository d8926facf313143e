#include "datetime.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::datetime;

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
    EXPECT_EQ(DateTimeToUnixMs(value + 1.0 / 86400000), ms + 1);
}

TEST(DateTime, RefusesFieldsOutOfRange) {
    for (DateTimeFields f : {DateTimeFields{2001, 2, 29}, DateTimeFields{2000, 13, 1},
                             DateTimeFields{2000, 1, 1, 24}, DateTimeFields{2000, 1, 1, 0, 0, 0, 1000}})
        EXPECT_THROW(EncodeDateTime(f), std::invalid_argument);
}

TEST(DateTime, TestClockPinsUtcNowUntilReleased) {
    TDateTime pinned = EncodeDateTime({2026, 12, 14, 9, 30, 0, 0});
    SetTestClock(pinned);
    EXPECT_EQ(NowUTC(), pinned);
    SetTestClock(std::nullopt);
    TDateTime real = NowUTC();
    EXPECT_GT(real, EncodeDateTime({2020, 1, 1}));
    EXPECT_NE(real, pinned);
}
