// Dates as the daily files key them: year x 1000 + day of year (2025304 is 31 October 2025),
// with the flow-accounting program's leap years (network::isLeapYear).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The date key of a date typed as YYYY-MM-DD or as a date key; nothing for anything else.
std::optional<int> parseDate(std::string_view text);
// The key of a calendar date; nothing when there is no such day.
std::optional<int> dateKeyOf(int year, int month, int day);
// 2025-10-31 for 2025304; a key that is no day (year below 1, day 0 or past the year's end) is
// given as its number.
std::string isoDate(int dateKey);
// The date with the key a file holds beside it: "2025-03-31 (2025090)".
std::string isoDateAndKey(int dateKey);
// The key of the next day (2025365 gives 2026001).
int nextDayKey(int dateKey);
// Date keys in increasing order as ranges of days: "2012-06-01 to 2012-06-03, 2012-06-09".
std::string isoDateRanges(const std::vector<int>& keys);

}  // namespace tools
