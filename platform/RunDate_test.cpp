// The run date of the headings: SOURCE_DATE_EPOCH (seconds, UTC) when it holds a whole number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/RunDate.h"

TEST(RunDate, SourceDateEpochGivesTheUtcDate) {
    struct Case {
        const char* epoch;
        int year, month, day;
    } cases[] = {
        {"1356998399", 2012, 12, 31},  // the last second of a leap year
        {"1330473600", 2012, 2, 29},
        {"0", 1970, 1, 1},
        {"253402300799", 9999, 12, 31},  // the last second of a four-digit year
    };
    for (const Case& c : cases) {
        ::setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
        platform::Date d = platform::runDate();
        EXPECT_EQ(d.year, c.year) << c.epoch;
        EXPECT_EQ(d.month, c.month) << c.epoch;
        EXPECT_EQ(d.day, c.day) << c.epoch;
    }
    // Not a whole number, or none of a four-digit year: today's local date.
    for (const char* bad : {"", "12x", "1.5", " 7", "-1", "253402300800", "99999999999999999999"}) {
        ::setenv("SOURCE_DATE_EPOCH", bad, 1);
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        platform::Date d = platform::runDate();
        EXPECT_EQ(d.year, tm.tm_year + 1900) << bad;
        EXPECT_EQ(d.month, tm.tm_mon + 1) << bad;
    }
    ::unsetenv("SOURCE_DATE_EPOCH");
}
