// The run date of the report headings: today's local date, or the UTC date of the whole number
// of seconds in SOURCE_DATE_EPOCH (for reproducible reports) that gives a date from 1970 to 9999.
#pragma once

namespace platform {

struct Date {
    int year, month, day;
    friend bool operator==(const Date&, const Date&) = default;
};

Date runDate();

// While one is alive, runDate() of the same thread is `date` (a run in memory given the date
// its headings show); runs on other threads keep theirs.
class RunDateOverride {
public:
    explicit RunDateOverride(Date date);
    ~RunDateOverride();
    RunDateOverride(const RunDateOverride&) = delete;
    RunDateOverride& operator=(const RunDateOverride&) = delete;

private:
    friend Date runDate();
    Date date_;
    RunDateOverride* outer_;
};

}  // namespace platform
