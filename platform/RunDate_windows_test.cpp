// The run date on Windows: SOURCE_DATE_EPOCH beyond the C runtime's years (it has none after
// 3000) still gives the UTC date.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/RunDate.h"

TEST(WindowsRunDate, DatesBeyondTheRuntimesYears) {
    struct Case {
        const char* epoch;
        int year, month, day;
    } cases[] = {
        {"32503679999", 2999, 12, 31}, {"32503680000", 3000, 1, 1}, {"32535215999", 3000, 12, 31},
        {"253402300799", 9999, 12, 31}, {"951782400", 2000, 2, 29}, {"86399", 1970, 1, 1},
    };
    for (const Case& c : cases) {
        ::_putenv_s("SOURCE_DATE_EPOCH", c.epoch);
        const platform::Date d = platform::runDate();
        EXPECT_EQ(d.year, c.year) << c.epoch;
        EXPECT_EQ(d.month, c.month) << c.epoch;
        EXPECT_EQ(d.day, c.day) << c.epoch;
    }
    ::_putenv_s("SOURCE_DATE_EPOCH", "");
}
#endif
