// Dates as the daily files key them: year x 1000 + day of year (2025304 is 31 October 2025),
// every fourth year a leap year, as the flow-accounting program counts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The date key of a date typed as YYYY-MM-DD or as a date key; nothing for anything else.
std::optional<int> parseDate(std::string_view text);
// The key of a calendar date; nothing when there is no such day.
std::optional<int> dateKeyOf(int year, int month, int day);
// 2025-10-31 for 2025304.
std::string isoDate(int dateKey);

}  // namespace tools
