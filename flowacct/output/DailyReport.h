// The daily pages of the accounting report: the heading, the reach-flow table with its totals
// line, the storage-section gate and, on the days it is due, the storage section; and the note
// of the end-of-day storage rule.
#pragma once

#include <string>
#include <string_view>

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "platform/RunDate.h"

namespace flowacct::output {

// The pages of day s.day on the current stream s.reportStream: heading (version, date, run
// date), the projected heading on projected days, the reach-flow table and its totals line,
// the storage-section gate (storageReportCounter) and, when due, the storage section.
void writeDayPages(network::State& s, ReportStreams& streams, const platform::Date& runDate);

// The pages of a day as laid out for one stream: another stream that gets the day on the same
// run date, with the storage section or without it alike, gets the same text.
struct DayPages {
    int day = 0;  // none yet
    platform::Date runDate{};
    bool section = false;
    std::string text;
};

// As writeDayPages; the pages are laid out once a day for the streams that get the same text
// (`laidOut` keeps them from one stream to the next).
void writeDayPages(network::State& s, ReportStreams& streams, const platform::Date& runDate, DayPages& laidOut);

// The note of the end-of-day storage rule, to each entry of s.reportStreams in order up to
// the first entry of 0 or less.
void writeStorageNote(network::State& s, ReportStreams& streams);

// Month abbreviation and day of the month of a day of year: month lengths are taken off until
// the remainder is no longer positive (February has 29 days when the year is divisible by 4).
// Day of year 0 gives JAN 0.
struct CalendarDate {
    std::string_view month;
    int dayOfMonth;
};
CalendarDate calendarDate(int dayOfYear, int year);

// The run date as the heading shows it: CCYYMMDD and one blank.
std::string runDateText(const platform::Date& d);

}  // namespace flowacct::output
