/*
 * Turns typed or calendar dates into integer day keys and back into text. Typed dates are checked
 * for shape first, then for range, so a bad one gives nullopt. Month and year lengths both take
 * their leap days from network::isLeapYear, which keeps the two conversions in step.
 */
#include "Dates.h"

#include <cstdio>

#include "network/State.h"

namespace tools {

namespace {

constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int daysIn(int year, int month) { return monthDays[month - 1] + (month == 2 && network::isLeapYear(year)); }
int yearLength(int year) { return network::isLeapYear(year) ? 366 : 365; }

bool digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }
// Has no overflow check of its own: callers pass at most four characters that digits() accepted.
int number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::optional<int> dateKeyOf(int year, int month, int day) {
    // The month is tested before daysIn uses it to index monthDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return std::nullopt;
    int doy = day;
    // For 31 March 2025 this adds 31 and 28 to 31, giving day 90 and key 2025090.
    for (int m = 1; m < month; ++m) doy += daysIn(year, m);
    return year * 1000 + doy;
}

std::optional<int> parseDate(std::string_view text) {
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(text.substr(0, 4)) &&
        digits(text.substr(5, 2)) && digits(text.substr(8, 2)))
        return dateKeyOf(number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2)));
    if (text.size() == 7 && digits(text)) {
        const int year = number(text.substr(0, 4)), doy = number(text.substr(4));
        if (year >= 1 && doy >= 1 && doy <= yearLength(year)) return year * 1000 + doy;
    }
    return std::nullopt;
}

std::string isoDate(int dateKey) {
    const int year = dateKey / 1000;
    int doy = dateKey % 1000, month = 1;
    // The upper bound on doy also keeps the month walk below from running past December.
    if (year < 1 || doy < 1 || doy > yearLength(year)) return std::to_string(dateKey);
    while (doy > daysIn(year, month)) doy -= daysIn(year, month++);
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, doy);
    return out;
}

std::string isoDateAndKey(int dateKey) { return isoDate(dateKey) + " (" + std::to_string(dateKey) + ")"; }

int nextDayKey(int dateKey) {
    const int year = dateKey / 1000;
    return dateKey % 1000 < yearLength(year) ? dateKey + 1 : (year + 1) * 1000 + 1;
}

std::string isoDateRanges(const std::vector<int>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
        // i and j are the first and last of a run; a repeated key starts a new one.
        std::size_t j = i;
        while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1) ++j;
        out += (out.empty() ? "" : ", ") + isoDate(keys[i]) + (j > i ? " to " + isoDate(keys[j]) : "");
        i = j + 1;
    }
    return out;
}

}  // namespace tools
