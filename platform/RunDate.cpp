#include "platform/RunDate.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

Date runDate() {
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
    if (utc)
        gmtime_s(&tm, &t);
    else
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
