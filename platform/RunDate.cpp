#include "platform/RunDate.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

#ifdef _WIN32
namespace {
// The UTC date of a time: the C runtime of Windows has no dates after the year 3000, and none
// before 1970; the proleptic Gregorian calendar counted from the days since 1970-01-01 has all.
Date utcDate(long long seconds) {
    long long days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    days += 719468;  // from 0000-03-01
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Date{static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}
}  // namespace
#endif

namespace {
thread_local RunDateOverride* givenDate = nullptr;
}

RunDateOverride::RunDateOverride(Date date) : date_(date), outer_(givenDate) { givenDate = this; }
RunDateOverride::~RunDateOverride() { givenDate = outer_; }

Date runDate() {
    if (givenDate) return givenDate->date_;
    std::time_t t = std::time(nullptr);
    bool utc = false;
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH")) {
        long long v = 0;
        const char* end = e + std::strlen(e);
        auto r = std::from_chars(e, end, v);
        // Dates of four-digit years only: 1970-01-01 to 9999-12-31 (anything else, as any text
        // that is not a whole number, leaves the local date).
        constexpr long long last = 253402300799LL;  // 9999-12-31 23:59:59 UTC
        if (r.ec == std::errc() && r.ptr == end && end != e && v >= 0 && v <= last) {
            t = static_cast<std::time_t>(v);
            utc = true;
        }
    }
    std::tm tm{};
#ifdef _WIN32
    if (utc) return utcDate(static_cast<long long>(t));
    localtime_s(&tm, &t);
#else
    if (utc)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
#endif
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace platform
