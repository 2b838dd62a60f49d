// The day's pages of the accounting report: heading, reach-flow table, totals line and the gate
// that decides on which days the storage section follows.
#include "flowacct/output/DailyReport.h"

#include <cstdio>

#include "flowacct/output/StorageSection.h"
#include "formats/flow/ReportHeading.h"
#include "records/Layout.h"

namespace flowacct::output {

using records::Layout;

namespace {

constexpr std::string_view monthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The layouts of the day's pages that differ between the builds; one set (a type holding them)
// for each build's `reportLayouts`: the heading (a line holding only the new-page character,
// then the title, date and run date), the reach table's header (an empty line and two header
// lines) and its totals line.
struct CurrentPageLayouts {
    static constexpr const Layout& headingMeasured = formats::flow::ReportHeading::currentMeasured;
    static constexpr const Layout& headingProjected = formats::flow::ReportHeading::currentProjected;
    static constexpr Layout reachHeader{
        "/, 6X, 'REACH FLOWS IN CFS', 8X, ' ACTUAL  NATURAL   ACTUAL RMAINING  OPERATN   STORED RESRVOIR  NATURAL   TOTAL     REACH', /, 34X, ' DATE     FLOW     FLOW NAT FLOW     FLOW     FLOW     EVAP FLOW DIV  RCH DIV     GAIN LAST RIGHT'"};
    static constexpr Layout totalsLine{"26X, '* - INDICATES FLOW ESTIMATED, NOT MEASURED', 16X, 'TOTALS   ', 3F9.0"};
};

// The legacy build: a four-character version and ")  -  ", the date in the same columns; an
// empty line after the reach table's header lines and one before its totals line.
struct LegacyPageLayouts {
    static constexpr const Layout& headingMeasured = formats::flow::ReportHeading::legacyMeasured;
    static constexpr const Layout& headingProjected = formats::flow::ReportHeading::legacyProjected;
    static constexpr Layout reachHeader{
        "/, 6X, 'REACH FLOWS IN CFS', 8X, ' ACTUAL  NATURAL   ACTUAL RMAINING  OPERATN   STORED RESRVOIR  NATURAL   TOTAL     REACH', /, 34X, ' DATE     FLOW     FLOW NAT FLOW     FLOW     FLOW     EVAP FLOW DIV  RCH DIV     GAIN LAST RIGHT', /"};
    static constexpr Layout totalsLine{"/, 26X, '* - INDICATES FLOW ESTIMATED, NOT MEASURED', 16X, 'TOTALS   ', 3F9.0"};
};

// One row of the reach-flow table.
constexpr Layout reachRow{"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11"};
constexpr Layout storageNote{
    "/, 2X, 'FISH & GAME AND USBR STORAGE HAS BEEN SET TO ZERO AT THE END OF THIS DAY.  THIS USE WILL NO LONGER BE SUBTRACTED FROM RESERVOIRS.'"};

template <class L>
void writeHeading(const network::State& s, ReportStreams& streams, const platform::Date& runDate) {
    const bool projected = s.day > s.measuredDays;
    const CalendarDate date = calendarDate(s.dayOfYear(s.day), s.yearOf(s.day));
    const Layout& layout = projected ? L::headingProjected : L::headingMeasured;
    streams.line(s.reportStream, layout, s.profile->version, date.month, date.dayOfMonth, s.yearOf(s.day),
                 runDateText(runDate));
}

// The flow date of a reach: the date of period day `day + reachFlowLag(r)`; a day outside the
// period (before day 1 or after lastDay, whatever the tables hold there) is day 0 of year 0.
CalendarDate flowDate(const network::State& s, int r) {
    const int p = s.day + s.reachFlowLag(r);
    if (p < 1 || p > s.lastDay || p > network::cap::days) return calendarDate(0, 0);
    return calendarDate(s.dayOfYear(p), s.yearOf(p));
}

template <class L>
void writeReachTable(const network::State& s, ReportStreams& streams) {
    const int out = s.reportStream;
    streams.fixedLine<L::reachHeader>(out);
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (r <= 0 || r > network::cap::reaches || s.reachKind(r) == 2) continue;
        const CalendarDate date = flowDate(s, r);
        const int v = s.reachRes(r);
        const float evap = v >= 1 && v <= network::cap::reservoirs ? s.reservoirEvapCfs(v) : 0.0f;
        // The last right's priority date; a reach with no right in priority shows 0.
        const int last = s.reachLastRight(r);
        const int lastDate = last >= 1 && last <= network::cap::rights ? s.rightDate(last) : 0;
        streams.fixedLine<reachRow>(out, r, s.reachName(r), s.reachKind(r) == 1 ? "*" : " ", date.month,
                                    date.dayOfMonth, s.reachNaturalFlow(r), s.reachActualFlow(r),
                                    s.reachRemainingNaturalFlow(r), s.reachOperationalFlow(r), s.reachStoredFlow(r),
                                    evap, s.reachNaturalFlowDiverted(r), s.reachTotalDiversion(r), s.reachGain(r),
                                    lastDate);
    }
    streams.fixedLine<L::totalsLine>(out, s.dayTotal(1), s.dayTotal(2), s.dayTotal(3));
}

}  // namespace

CalendarDate calendarDate(int dayOfYear, int year) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int rest = dayOfYear;
    int m = 0;
    for (;;) {
        const int length = (m == 1 && network::isLeapYear(year)) ? 29 : lengths[m];
        rest -= length;
        if (rest <= 0 || m == 11) return {monthNames[m], rest + length};
        ++m;
    }
}

std::string runDateText(const platform::Date& d) {
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
        std::string text = "00000000 ";
        const int digits[8] = {d.year / 1000, d.year / 100 % 10, d.year / 10 % 10, d.year % 10,
                               d.month / 10,  d.month % 10,      d.day / 10,       d.day % 10};
        for (int i = 0; i < 8; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits[i]);
        return text;
    }
    char text[32];  // a year beyond four digits (or a date the clock cannot give) as printf writes it
    std::snprintf(text, sizeof text, "%04d%02d%02d ", d.year, d.month, d.day);
    return text;
}

void writeDayPages(network::State& s, ReportStreams& streams, const platform::Date& runDate) {
    DayPages laidOut;
    writeDayPages(s, streams, runDate, laidOut);
}

void writeDayPages(network::State& s, ReportStreams& streams, const platform::Date& runDate, DayPages& laidOut) {
    // The gate: counts reach tables written (two streams advance it by two a day). Nothing on
    // the heading and the reach table depends on it, so it is decided first.
    ++s.storageReportCounter;
    const bool due = s.day == s.measuredDays || s.day == 5 || s.storageReportCounter == s.control.storageTableInterval;
    if (due) s.storageReportCounter = 0;
    const bool section = due && s.dayTotal(5) > 0.1f;

    if (laidOut.day != s.day || laidOut.section != section || laidOut.runDate != runDate) {
        ReportStreams pages;  // laid out in memory, then written to the stream in one piece
        pages.collectIn(s.reportStream, std::move(laidOut.text));  // in the room of the day before
        if (s.profile->reportLayouts == network::ReportLayouts::legacy) {
            writeHeading<LegacyPageLayouts>(s, pages, runDate);
            writeReachTable<LegacyPageLayouts>(s, pages);
        } else {
            writeHeading<CurrentPageLayouts>(s, pages, runDate);
            writeReachTable<CurrentPageLayouts>(s, pages);
        }
        if (section) writeStorageSection(s, pages);
        laidOut = DayPages{s.day, runDate, section, pages.take(s.reportStream)};
    }
    streams.write(s.reportStream, laidOut.text);
}

void writeStorageNote(network::State& s, ReportStreams& streams) {
    for (int n = 1; n <= network::cap::reportStreams; ++n) {
        const int stream = s.reportStreams(n);
        if (stream <= 0) break;
        streams.fixedLine<storageNote>(stream);
    }
    s.reportStream = s.reportStreams(1);
}

}  // namespace flowacct::output
