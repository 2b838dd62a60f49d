// The storage section of the daily report, written after the reach table's totals line on the
// days the gate finds it due and the day's total diversion above 0.1 cfs.
#include "flowacct/output/StorageSection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "flowacct/output/DailyReport.h"
#include "network/Decrees.h"
#include "records/Fixed.h"
#include "records/Layout.h"
#include "records/Write.h"

namespace flowacct::output {

using records::Layout;

namespace {

// A percentage table entry; a step count beyond the table (refused before the day loop) shows
// the nearest end of the table rather than reading outside it.
template <int size>
int percentOf(const int (&table)[size], int steps) {
    if (steps < 1) steps = 1;
    if (steps > size) steps = size;
    return table[steps - 1];
}

constexpr Layout emptyLine{""};  // an empty line

// The layouts of the storage section that differ between the builds; one set (a type holding
// them) for each build's `reportLayouts`: the reservoir and storage-right table (right 7 none in
// the legacy build), the storage summary, the averaging error.
constexpr Layout storageRight7{"82X, I5, 3X, 4A4, 'LLTF', F9.1, F12.1"};

struct CurrentStorageLayouts {
    static constexpr Layout reservoirHeader{
        "/, 5X, 'RESERVOIR        PREV CONT CURR CONT CHNG CONT ACCR STOR TOTL STOR TOTL EV', 3X, 'PRIORITY  RESERVOIR            RIGHT      STORED  ', /, 22X, '   (AF)      (AF)     (CFS)     (CFS)      (AF)     (AF) ', 34X, '(AF)', 8X, '(AF)'"};
    static constexpr Layout reservoirRow{"2X, I2, 1X, 4A4, 5F10.1, F8.1, 3X, I5, 3X, 4A4, 1X, 2F12.1"};
    static constexpr Layout storageRight5{"82X, I5, 3X, 4A4, 1X, 2F12.1"};
    static constexpr Layout reservoirTotal{"5X, 'TOTAL', 11X, 5F10.1, F8.1, 3X, I5, 3X, 4A4, 'LTF ', F9.1, F12.1"};
    static constexpr const Layout* rightSeven = &storageRight7;
    static constexpr Layout summary1{"22X, 'CHANGE IN   STORAGE FERNCROFT     TOTAL    UNACCT', 19X, 'TOTAL', 12X, 2F12.1"};
    static constexpr Layout summary2{"24X, 'CONTENT      USED    STORED    STORED    STORED', 15X, 'TOTAL EARLY SEASON FILL -', 8X, F12.1"};
    static constexpr Layout averagingErrorLine{"86X, 'AVERAGING ERROR', 1X, F10.1"};
};

// The legacy build: an empty line after the table's header lines, the right-hand values one
// column further left, no marker and no right 7, an empty line after the averaging error.
struct LegacyStorageLayouts {
    static constexpr Layout reservoirHeader{
        "/, 5X, 'RESERVOIR        PREV CONT CURR CONT CHNG CONT ACCR STOR TOTL STOR TOTL EV', 3X, 'PRIORITY  RESERVOIR            RIGHT      STORED  ', /, 22X, '   (AF)      (AF)     (CFS)     (CFS)      (AF)     (AF) ', 34X, '(AF)', 8X, '(AF)', /"};
    static constexpr Layout reservoirRow{"2X, I2, 1X, 4A4, 5F10.1, F8.1, 3X, I5, 3X, 4A4, 2F12.1"};
    static constexpr Layout storageRight5{"82X, I5, 3X, 4A4, 2F12.1"};
    static constexpr Layout reservoirTotal{"5X, 'TOTAL', 11X, 5F10.1, F8.1, 3X, I5, 3X, 4A4, 2F12.1"};
    static constexpr const Layout* rightSeven = nullptr;
    static constexpr Layout summary1{"22X, 'CHANGE IN   STORAGE FERNCROFT     TOTAL    UNACCT', 19X, 'TOTAL', 11X, 2F12.1"};
    static constexpr Layout summary2{"24X, 'CONTENT      USED    STORED    STORED    STORED', 15X, 'TOTAL EARLY SEASON FILL -', 7X, F12.1"};
    static constexpr Layout averagingErrorLine{"86X, 'AVERAGING ERROR', 1X, F10.1, /"};
};

// The year-to-date line with the two decree percentages.
constexpr Layout yearToDateLine{
    "/, '   YEAR-TO-DATE AF   ', 5F10.1, 15X, 'HALVERN DECREE -', I4, '%', 5X, 'DASKE DECREE -', I4, '%'"};

// Full diversion table.
constexpr Layout diversionDate{"/, /, /, 46X, 'DIVERSION    DATA -    ', A3, I3, ',', I5"};
constexpr Layout diversionHeader{
    "/, /, 48X, 'CFS', 4X, 'CFS NATURAL', 2X, 'CFS STORAGE', 3(1X, ' AF STORAGE'), 6X, 'AF', /, 10X, 'DIVERSION', 16X, 'REACH', 7X, 'DIVRTD ', 3(3X, 'DIVERSION'), 2X, 'USED TO DATE REMAINING  DIVRTD TO DATE', /"};
constexpr Layout diversionRow{"1X, I7, 2X, 5A4, I9, 7F12.1"};

// Compact diversion table: three entries a line, filled column by column.
constexpr Layout compactHeader{
    "3(23X, 'CFS  CFS   AF     AF '), /, 3('     DIVERSION        DIVN STOR  USED   RMNG')"};
constexpr Layout compactRow{"3(1X, I3, 1X, 4A4, 2I5, I6, I7)"};

// The reservoir name of a storage right (blank for a reservoir number outside 1-4).
std::string_view rightReservoirName(const network::State& s, int k) {
    const int v = s.storageRightReservoir(k);
    if (v < 1 || v > network::cap::reservoirs) return "                ";
    return s.resName(v);
}

// A whole number of the compact list: the fraction dropped toward zero (values far beyond the
// range of a whole number are held at its ends).
int wholePart(float x) {
    if (std::isnan(x)) return 0;
    if (x <= -2147483520.0f) return -2147483647;
    if (x >= 2147483520.0f) return 2147483647;
    return static_cast<int>(x);
}

// The table and the summary of the build's layouts `L`, the lines of values by the writers made
// for them (records::appendFixed).
template <class L>
void writeReservoirTable(const network::State& s, ReportStreams& streams) {
    const int out = s.reportStream;
    streams.fixedLine<L::reservoirHeader>(out);
    const int reservoirs = std::min(s.control.reservoirCount, network::cap::reservoirs);
    for (int v = 1; v <= reservoirs; ++v) {
        const int k = v;  // the right half shows storage right k = v
        streams.fixedLine<L::reservoirRow>(out, v, s.resName(v), s.reservoirContentPair(v, 1),
                                          s.reservoirContentPair(v, 2), s.reservoirChangeCfs(v),
                                          s.reservoirAccrualCfs(v), s.reservoirStoredTotal(v),
                                          s.reservoirEvapToDate(v), k, rightReservoirName(s, k),
                                          s.storageRightAmount(k), s.storageRightStored(k));
    }
    streams.fixedLine<L::storageRight5>(out, 5, rightReservoirName(s, 5), s.storageRightAmount(5),
                                       s.storageRightStored(5));
    streams.fixedLine<L::reservoirTotal>(out, s.dayTotal(11), s.dayTotal(12), s.dayTotal(4), s.dayTotal(15),
                                        s.dayTotal(10), s.dayTotal(17), 6, rightReservoirName(s, 6),
                                        s.storageRightAmount(6), s.storageRightStored(6));
    if constexpr (L::rightSeven != nullptr)
        streams.fixedLine<*L::rightSeven>(out, 7, rightReservoirName(s, 7), s.storageRightAmount(7),
                                            s.storageRightStored(7));
}

template <class L>
void writeSummary(const network::State& s, ReportStreams& streams) {
    namespace decree = network::decree;
    const int out = s.reportStream;
    streams.fixedLine<L::summary1>(out, s.dayTotal(13), s.dayTotal(14));
    streams.fixedLine<L::summary2>(out, s.yearToDate(5));
    streams.line(out, yearToDateLine, s.yearToDate(1), s.dayTotal(9), s.yearToDate(2), s.yearToDate(3),
                 s.yearToDate(4), percentOf(decree::halvernPercent, s.halvernSteps),
                 percentOf(decree::daskePercent, s.daskeSteps));
    streams.fixedLine<L::averagingErrorLine>(out, averagingError(s));
}

void writeFullDiversionTable(const network::State& s, ReportStreams& streams) {
    const int out = s.reportStream;
    const CalendarDate date = calendarDate(s.dayOfYear(s.day), s.yearOf(s.day));
    streams.line(out, diversionDate, date.month, date.dayOfMonth, s.yearOf(s.day));
    streams.fixedLine<diversionHeader>(out);
    if (s.control.diversionCount <= 0) streams.fixedLine<emptyLine>(out);
    // The table's rows, the report's largest block, by the writer made for their layout.
    for (int i = 1; i <= s.control.diversionCount; ++i)
        streams.fixedLine<diversionRow>(out, i, s.divName(i), s.divReach(i), s.divCfs(i), s.divNaturalCfs(i),
                                        s.divStorageCfs(i), s.divStorageAf(i), s.divStorageUsedToDate(i),
                                        s.divStorageRemaining(i), s.divDivertedToDate(i));
}

void writeCompactDiversionTable(const network::State& s, ReportStreams& streams, int n) {
    const int out = s.reportStream;
    streams.fixedLine<compactHeader>(out);
    const int rows = compactRows(n);
    for (int j = 1; j <= rows; ++j) {
        std::vector<records::Value> values;
        for (int e = j; e <= n && e <= j + 2 * rows; e += rows) {
            values.emplace_back(e);
            values.emplace_back(s.shortListName(e));
            for (int q = 1; q <= 4; ++q) values.emplace_back(s.shortListValue(e, q));
        }
        std::string text;
        records::write(text, compactRow, values);
        streams.write(out, text);
    }
}

}  // namespace

int compactRows(int n) {
    const float third = static_cast<float>(n) / 3.0f;
    int rows = static_cast<int>(third);
    if (third - static_cast<float>(rows) > 0.1f) ++rows;
    return rows;
}

int buildShortList(network::State& s) {
    int n = 0;
    const int count = std::min(s.control.diversionCount, network::cap::diversions);
    for (int i = 1; i <= count; ++i) {
        if (s.divType(i) != 0 && s.divType(i) != -2) continue;
        ++n;
        s.shortListName(n) = s.divName(i);
        s.shortListValue(n, 1) = wholePart(s.divCfs(i) + 0.5f);
        s.shortListValue(n, 2) = wholePart(s.divStorageCfs(i) + 0.5f);
        s.shortListValue(n, 3) = wholePart(s.divStorageUsedToDate(i) + 0.5f);
        const float remaining = s.divStorageRemaining(i);
        s.shortListValue(n, 4) = wholePart(remaining < 0.0f ? remaining - 0.5f : remaining + 0.5f);
    }
    return n;
}

float averagingError(const network::State& s) {
    // U: storage used to date of two entries of the compact list (entries 7 and 8; in the legacy
    // build entries 2 and 3), as they stand, also when an earlier day put them there.
    const int first = s.profile->averagingErrorEntry;
    const int u = s.shortListValue(first, 3) + s.shortListValue(first + 1, 3);
    const float a = static_cast<float>(s.dayTotal(14) + s.yearToDate(5) + s.yearToDate(4));
    const float usedLessU = static_cast<float>(s.dayTotal(9) - u);
    const float ferncroftLessU = static_cast<float>(s.yearToDate(2) - u);
    const float b = static_cast<float>(usedLessU + ferncroftLessU + s.dayTotal(17));
    const float aLessB = a - b;
    return static_cast<float>(aLessB - (s.dayTotal(12) + 39960));
}

void writeStorageSection(network::State& s, ReportStreams& streams) {
    const int n = buildShortList(s);
    if (s.profile->reportLayouts == network::ReportLayouts::legacy) {
        writeReservoirTable<LegacyStorageLayouts>(s, streams);
        writeSummary<LegacyStorageLayouts>(s, streams);
    } else {
        writeReservoirTable<CurrentStorageLayouts>(s, streams);
        writeSummary<CurrentStorageLayouts>(s, streams);
    }
    if (s.control.fullDiversionTable >= 1)
        writeFullDiversionTable(s, streams);
    else
        writeCompactDiversionTable(s, streams, n);
}

}  // namespace flowacct::output
