// The date key of the flow-accounting files (year x 1000 + day of year) as an ISO date, and runs
// of keys as ranges of such dates, by the calendar of the report heading: February has 29 days
// when the year is divisible by 4.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace formats::flow {

// 2025154 -> 2025-06-03; a key that is no day of its year is given as the number.
inline std::string isoDate(int dateKey) {
    int year = dateKey / 1000, doy = dateKey % 1000;
    static constexpr int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (month < 12) {
        int n = length[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
        if (doy <= n) break;
        doy -= n;
        ++month;
    }
    if (month == 12 || doy < 1) return std::to_string(dateKey);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month + 1, doy);
    return buf;
}

// Date keys in increasing order as ranges of days: "2012-06-01 to 2012-06-03, 2012-06-09".
inline std::string isoDateRanges(const std::vector<int>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1) ++j;
        out += (out.empty() ? "" : ", ") + isoDate(keys[i]) + (j > i ? " to " + isoDate(keys[j]) : "");
        i = j + 1;
    }
    return out;
}

}  // namespace formats::flow
