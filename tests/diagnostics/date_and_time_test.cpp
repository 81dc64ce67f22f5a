#include <gtest/gtest.h>

#include "DiagnosticsFakes.h"
#include "diagnostics/CDateAndTime.h"

namespace {

struct tm Fields(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return fields;
}

struct StampCase {
    struct tm fields;
    const char* stamp;
};

const StampCase kStamps[] = {
    {Fields(2024, 3, 5, 7, 8, 9), "05-03-2024 07:08:09: "},
    {Fields(1999, 12, 31, 23, 59, 59), "31-12-1999 23:59:59: "},
    {Fields(2038, 1, 19, 3, 14, 8), "19-01-2038 03:14:08: "},
    {Fields(2000, 2, 29, 0, 0, 0), "29-02-2000 00:00:00: "},
};

TEST(DateAndTime, StampIsDayMonthYearAnd24HourTime)
{
    for (const auto& c : kStamps)
        EXPECT_EQ(CDateAndTime::FormatDateStamp(c.fields), c.stamp);
}

struct SecondsCase {
    struct tm fields;
    std::int64_t seconds;
};

const SecondsCase kSeconds[] = {
    {Fields(1970, 1, 1, 0, 0, 0), 0},
    {Fields(1969, 12, 31, 23, 59, 59), -1},
    {Fields(2000, 2, 29, 12, 0, 0), 951825600},
    {Fields(2000, 3, 1, 0, 0, 0), 951868800},
    {Fields(2038, 1, 19, 3, 14, 8), 2147483648LL},
    {Fields(2100, 3, 1, 0, 0, 0), 4107542400LL},  // 2100 is no leap year
};

TEST(DateAndTime, FieldsReadAsUtcGiveTheirSeconds)
{
    for (const auto& c : kSeconds)
        EXPECT_EQ(CDateAndTime::SecondsOfUtcFields(c.fields), c.seconds) << CDateAndTime::FormatDateStamp(c.fields);
}

TEST(DateAndTime, LocalTimeComesFromTheClockThroughTheConversion)
{
    auto* clock = new CFakeClock();
    clock->state->now = kFixedNow;
    auto* conversion = new CFakeTimeWrapper();
    conversion->state->utcOffsetSeconds = 3600;
    const auto converted = conversion->state;
    CDateAndTime time(clock, conversion);
    EXPECT_EQ(time.GetTime(), kFixedNow);
    EXPECT_EQ(time.GetDateStamp(), "05-03-2024 08:08:09: ");
    EXPECT_EQ(converted->converted.back(), kFixedNow);
    EXPECT_EQ(time.GetLocalTimeAsSeconds(), kFixedNow + 3600);
}

TEST(DateAndTime, FailedConversionLeavesZeroFilledFields)
{
    auto* conversion = new CFakeTimeWrapper();
    conversion->state->error = 22;  // EINVAL
    CDateAndTime time(new CFakeClock(), conversion);
    struct tm fields;
    fields.tm_mday = 17;
    EXPECT_EQ(time.ToLocalTime(5, &fields), 22);
    EXPECT_EQ(fields.tm_mday, 0);
    EXPECT_EQ(fields.tm_year, 0);
    EXPECT_EQ(time.GetDateStamp(), "00-01-1900 00:00:00: ");
}

TEST(DateAndTime, RealClockGivesTodaysLocalDate)
{
    CDateAndTime time;
    const std::int64_t now = time.GetTime();
    EXPECT_GT(now, 1700000000);  // after November 2023
    struct tm local;
    ASSERT_EQ(time.GetLocalTime(&local), 0);
    // Local time is within a day of UTC.
    const std::int64_t shift = CDateAndTime::SecondsOfUtcFields(local) - now;
    EXPECT_LE(shift < 0 ? -shift : shift, 14 * 3600 + 5);
}

}  // namespace
