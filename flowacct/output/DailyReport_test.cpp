// The day's pages: heading columns in both builds, the reach table's row rules and totals line,
// the storage-section gate over two streams, and the storage-rule note.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flowacct/output/DailyReport.h"
#include "tests/TextLines.h"

using flowacct::ReportStreams;
using flowacct::output::writeDayPages;
using flowacct::output::writeStorageNote;
using network::State;

namespace {

const platform::Date runDate{2023, 11, 14};

using testtext::lines;

using testtext::cols;

// A period of 12 measured days from day of year 150 of 2011; day 5 is JUN 3.
void period(State& s, int year, int firstDayOfYear, int days) {
    s.measuredDays = days;
    s.lastDay = days;
    for (int d = 1; d <= days; ++d) {
        s.yearOf(d) = year;
        s.dayOfYear(d) = firstDayOfYear + d - 1;
        s.dateKey(d) = year * 1000 + firstDayOfYear + d - 1;
    }
}

// One reach, no storage section (no diversion on the day).
State oneReach(const network::Profile& p) {
    State s(p);
    period(s, 2011, 150, 12);
    s.control.reachCount = 1;
    s.reachOrder(1) = 1;
    s.reachName(1) = "REACH 1 ABOVE GAUGE     ";
    s.control.rightCount = 1;
    s.rightDate(1) = 19100704;
    s.reachLastRight(1) = 1;
    s.reportStreams(1) = 2;
    s.reportStream = 2;
    return s;
}

}  // namespace

TEST(DayPages, HeadingColumnsInBothBuilds) {
    struct Case {
        const network::Profile* profile;
        int day;
        const char* line2;
    } cases[] = {
        {&network::currentProfile, 5,
         "                           WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER 1.9PC)  - JUN  3, 2011"
         "                20231114 "},
        {&network::currentProfile, 13,
         "                           WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER 1.9PC)  - JUN 11, 2011"
         "   (PROJECTED)      20231114 "},
        {&network::legacyProfile, 5,
         "                           WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER 1.2 )  -  JUN  3, 2011"
         "                20231114 "},
        {&network::legacyProfile, 13,
         "                           WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER 1.2 )  -  JUN 11, 2011"
         "   (PROJECTED)      20231114 "},
    };
    for (const Case& c : cases) {
        State s = oneReach(*c.profile);
        period(s, 2011, 150, 13);
        s.measuredDays = 12;
        s.day = c.day;
        ReportStreams streams;
        writeDayPages(s, streams, runDate);
        auto l = lines(streams.text(2));
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], "1");
        EXPECT_EQ(l[1], c.line2);
        // The date keeps its columns in both builds; the run date moves on projected days.
        EXPECT_EQ(cols(l[1], 91, 102), "JUN" + std::string(c.day == 5 ? "  3" : " 11") + ", 2011");
        EXPECT_EQ(cols(l[1], c.day == 5 ? 119 : 123, c.day == 5 ? 127 : 131), "20231114 ");
    }
}

TEST(DayPages, ReachTableRowRulesAndTotals) {
    State s(network::currentProfile);
    period(s, 2012, 55, 12);  // day 5 is day of year 59 of a leap year: FEB 28
    s.day = 5;
    s.control.reachCount = 5;
    const int order[5] = {2, 0, 3, 1, 2};  // reach 0 gives no row, reach 2 listed twice
    for (int k = 1; k <= 5; ++k) s.reachOrder(k) = order[k - 1];
    s.reachName(1) = "ALPHA                   ";
    s.reachName(2) = "BETA                    ";
    s.reachName(3) = "LEFT OUT                ";
    s.reachKind(1) = 1;  // estimated: "*"
    s.reachKind(3) = 2;  // left out of the report
    s.reachFlowLag(2) = 1;  // shows the next day's date: FEB 29
    s.reachFlowLag(1) = 8;  // day 13 lies after the period, whatever its tables hold: JAN 0
    s.yearOf(13) = 2012;
    s.dayOfYear(13) = 67;
    s.reachRes(1) = 2;
    s.reservoirEvapCfs(2) = 12.6f;
    s.control.rightCount = 3;
    s.rightDate(3) = 18640601;
    s.reachLastRight(1) = 3;
    s.reachLastRight(2) = 3;
    s.reachNaturalFlow(1) = 1234.4f;
    s.reachGain(1) = -0.3f;
    s.dayTotal(1) = 10.0;
    s.dayTotal(2) = 1234.5;
    s.dayTotal(3) = -7.0;
    s.reportStream = 2;
    ReportStreams streams;
    writeDayPages(s, streams, runDate);
    auto l = lines(streams.text(2));
    const std::vector<std::string> want = {
        "",
        "      REACH FLOWS IN CFS         ACTUAL  NATURAL   ACTUAL RMAINING  OPERATN   STORED RESRVOIR  NATURAL   TOTAL     REACH",
        "                                   DATE     FLOW     FLOW NAT FLOW     FLOW     FLOW     EVAP FLOW DIV  RCH DIV     GAIN LAST RIGHT",
        "   2  BETA                       FEB 29       0.       0.       0.       0.       0.       0.       0.       0.       0.   18640601",
        "   1  ALPHA                    * JAN  0    1234.       0.       0.       0.       0.      13.       0.       0.      -0.   18640601",
        "   2  BETA                       FEB 29       0.       0.       0.       0.       0.       0.       0.       0.       0.   18640601",
        "                          * - INDICATES FLOW ESTIMATED, NOT MEASURED                TOTALS         10.    1234.      -7.",
    };
    ASSERT_EQ(l.size(), 2 + want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[2 + i], want[i]) << "line " << i + 3;
    EXPECT_EQ(cols(l[6], 121, 131), "   18640601");

    // The legacy build: an empty line after the header lines and one before the totals line.
    State old = s;
    old.profile = &network::legacyProfile;
    ReportStreams legacy;
    writeDayPages(old, legacy, runDate);
    auto m = lines(legacy.text(2));
    ASSERT_EQ(m.size(), l.size() + 2);
    EXPECT_EQ(m[5], "");
    EXPECT_EQ(m[6], want[3]);
    EXPECT_EQ(m[9], "");
    EXPECT_EQ(m[10], want[6]);
}

TEST(DayPages, StorageSectionGateOverTwoStreams) {
    // Which (day, stream) pairs get the section, days 5 to 12 with 12 measured days.
    auto sections = [](int interval, float diversion) {
        State s = oneReach(network::currentProfile);
        s.control.storageTableInterval = interval;
        s.reportStreams(1) = 2;
        s.reportStreams(2) = 3;
        std::string got;
        ReportStreams streams;
        for (s.day = 5; s.day <= 12; ++s.day) {
            s.dayTotal(5) = diversion;
            for (int stream : {2, 3}) {
                s.reportStream = stream;
                std::size_t before = streams.text(stream).size();
                writeDayPages(s, streams, runDate);
                if (streams.text(stream).find("RESERVOIR", before) != std::string::npos)
                    got += std::to_string(s.day) + "/" + std::to_string(stream) + " ";
            }
        }
        return got;
    };
    EXPECT_EQ(sections(0, 1.0f), "5/2 5/3 12/2 12/3 ");
    EXPECT_EQ(sections(1, 1.0f), "5/2 5/3 6/2 6/3 7/2 7/3 8/2 8/3 9/2 9/3 10/2 10/3 11/2 11/3 12/2 12/3 ");
    EXPECT_EQ(sections(4, 1.0f), "5/2 5/3 7/3 9/3 11/3 12/2 12/3 ");
    // 0.1 cfs or less: never written, and the counter is still set back when it was due.
    EXPECT_EQ(sections(1, 0.1f), "");

    // The pages laid out once for the streams that get the same (as the day loop does) are the
    // pages each stream gets laid out on its own, also when the run date changes between them.
    for (int interval : {0, 1, 4}) {
        State apart = oneReach(network::currentProfile), once = apart;
        ReportStreams alone, shared;
        flowacct::output::DayPages laidOut;
        for (State* t : {&apart, &once}) {
            t->control.storageTableInterval = interval;
            t->dayTotal(5) = 1.0f;
        }
        for (int day = 5; day <= 12; ++day) {
            for (int stream : {2, 3, 9}) {
                const platform::Date date = day == 8 && stream == 9 ? platform::Date{2023, 11, 15} : runDate;
                apart.day = once.day = day;
                apart.reportStream = once.reportStream = stream;
                writeDayPages(apart, alone, date);
                writeDayPages(once, shared, date, laidOut);
            }
        }
        for (int stream : {2, 3, 9}) EXPECT_EQ(shared.text(stream), alone.text(stream)) << interval << "/" << stream;
    }

    State s = oneReach(network::currentProfile);
    s.control.storageTableInterval = 3;
    s.day = 6;
    s.storageReportCounter = 2;
    s.dayTotal(5) = 0.05;
    ReportStreams streams;
    writeDayPages(s, streams, runDate);
    EXPECT_EQ(s.storageReportCounter, 0);
}

TEST(DayPages, StorageNoteGoesToTheStreamsUpToTheFirstEmptyEntry) {
    const std::string note =
        "\n  FISH & GAME AND USBR STORAGE HAS BEEN SET TO ZERO AT THE END OF THIS DAY.  THIS USE WILL NO LONGER BE "
        "SUBTRACTED FROM RESERVOIRS.\n";
    struct Case {
        int entries[3];
        std::vector<int> receive, skip;
    } cases[] = {
        {{2, 0, 3}, {2}, {3}},
        {{2, 3, 4}, {2, 3, 4}, {}},
        {{2, 3, -1}, {2, 3}, {}},
    };
    for (const Case& c : cases) {
        State s(network::currentProfile);
        for (int n = 1; n <= 3; ++n) s.reportStreams(n) = c.entries[n - 1];
        s.reportStream = c.entries[1];
        ReportStreams streams;
        writeStorageNote(s, streams);
        for (int n : c.receive) EXPECT_EQ(streams.text(n), note) << n;
        for (int n : c.skip) EXPECT_EQ(streams.text(n), "") << n;
        EXPECT_EQ(s.reportStream, 2);
    }
}

// The run date of the heading, against printf's "%04d%02d%02d " (the widths overflowing too).
TEST(DayPages, RunDateTextAsPrintfWritesIt) {
    const platform::Date dates[] = {{2023, 11, 14}, {1999, 1, 1}, {0, 0, 0},    {9999, 12, 31},
                                    {10000, 1, 2},  {-1, 5, 6},   {2024, 100, 7}, {2024, 2, -3}};
    for (const platform::Date& d : dates) {
        char want[32];
        std::snprintf(want, sizeof want, "%04d%02d%02d ", d.year, d.month, d.day);
        EXPECT_EQ(flowacct::output::runDateText(d), want) << want;
    }
}
