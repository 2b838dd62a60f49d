// The readers with a collecting sink: every problem of a file is listed with its place, what
// was found and what was expected, and the reading goes on past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flowacct/input/DailyFiles.h"
#include "flowacct/input/Lists.h"
#include "flowacct/output/ReadingLines.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/RightsFile.h"
#include "records/Problems.h"

namespace flowacct::input {
namespace {

using formats::flow::DiversionRecord;
using formats::flow::RightRecord;
using network::State;

// One problem as a test expects it. Line and columns of 0 with empty texts stand for a problem of
// the file as a whole, such as an early end.
struct Want {
    int line, firstColumn, lastColumn;
    std::string found, expected, message;
};

// Compares the problems one by one in the order they were collected, so the order counts as well
// as the content. A wrong number of problems ends this helper before the loop can index past
// either list; a failure inside the loop shows the position k, counted from 0.
void expectProblems(const records::CollectingSink& sink, const std::vector<Want>& want) {
    ASSERT_EQ(sink.problems().size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        const records::Problem& p = sink.problems()[k];
        EXPECT_EQ(p.line, want[k].line) << k;
        EXPECT_EQ(p.firstColumn, want[k].firstColumn) << k;
        EXPECT_EQ(p.lastColumn, want[k].lastColumn) << k;
        EXPECT_EQ(p.found, want[k].found) << k;
        EXPECT_EQ(p.expected, want[k].expected) << k;
        EXPECT_EQ(p.message, want[k].message) << k;
    }
}

TEST(CollectingSink, DiversionListListsEveryProblemAndReadsOn) {
    State s(network::currentProfile);
    s.control.reachCount = 2;
    s.control.diversionCount = 4;
    s.control.extraDiversionRecords = 2;
    const std::string text = DiversionRecord{13190100, 3, 0, "ALDER CANAL"}.line() +  // reach beyond the reaches
                             "  13190200        1X  0  BIRCH DITCH\n" +              // not a number: passed over
                             DiversionRecord{13190300, 0, 0, "CEDAR CANAL"}.line() +  // no reach: accepted
                             DiversionRecord{13190400, -1, 0, "DELTA DITCH"}.line() +
                             DiversionRecord{13190500, 2, 0, "ELM CANAL"}.line() +
                             DiversionRecord{99999999, 1, 0, "EXTRA"}.line();  // one extra record of two
    platform::InputFile dpl = platform::InputFile::fromText("FLOWAC.DPL", text);
    records::CollectingSink sink;
    readDiversionList(s, dpl, sink);
    expectProblems(sink, {
        {1, 11, 20, "3", "0 TO 2", " INPUT ERROR IN FLOWAC.DPL LINE 1: REACH OF THE DIVERSION IS 3, ALLOWED 0 TO 2"},
        {2, 11, 20, "        1X", "I10",
         " ERROR READING FLOWAC.DPL LINE 2 COLUMNS 11-20: \"        1X\" IS NOT A VALID I10 FIELD"},
        {4, 11, 20, "-1", "0 TO 2", " INPUT ERROR IN FLOWAC.DPL LINE 4: REACH OF THE DIVERSION IS -1, ALLOWED 0 TO 2"},
        {0, 0, 0, "", "", " INPUT ERROR IN FLOWAC.DPL: THE FILE ENDS AFTER 5 RECORDS, 6 EXPECTED"},
    });
    EXPECT_EQ(s.divNumber(2), 13190300);  // the unreadable record is not counted
    EXPECT_EQ(s.divReach(1), 0);          // a refused reach is taken as none
    EXPECT_EQ(s.divReach(4), 2);
}

TEST(CollectingSink, RightsGoOnPastARefusedMonthAndAnUnreadableAmount) {
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.reachCount = 1;
    s.control.diversionCount = 1;
    s.divNumber(1) = 13190100;
    s.divReach(1) = 1;
    s.reachName(1) = "REACH 1";
    s.control.rightCount = 3;
    const std::string text = RightRecord{1870, 13, 1, 1.0, 13190100}.line() +
                             "  1875 1 1          2.O00  13190100\n" + RightRecord{1880, 1, 1, 3.0, 13190100}.line() +
                             RightRecord{1890, 1, 1, 4.0, 13190100}.line();
    platform::InputFile rts = platform::InputFile::fromText("FLOWAC.RTS", text);
    // The month is checked only for the listing; without this the first problem would not arise.
    s.control.rightsListing = 1;
    ReportStreams streams;
    records::CollectingSink sink;
    output::ReadingLines told(streams, s, sink);
    readRights(s, rts, sink, told);
    expectProblems(sink, {
        {1, 7, 8, "13", "1 TO 12", " INPUT ERROR IN FLOWAC.RTS LINE 1: PRIORITY MONTH IS 13, ALLOWED 1 TO 12"},
        {2, 16, 25, "     2.O00", "F10.3",
         " ERROR READING FLOWAC.RTS LINE 2 COLUMNS 16-25: \"     2.O00\" IS NOT A VALID F10.3 FIELD"},
    });
    // The refused month stays in the stored date: 18700000 + 1300 + 1.
    EXPECT_EQ(s.rightDate(1), 18701301);
    EXPECT_EQ(s.rightAmount(3), 4.0);
    const std::string listed = streams.text(2);
    EXPECT_EQ(listed.find("JAN  1,1870"), std::string::npos);  // the right of month 13 is not listed
    // The listing numbers rights by their position in the list, not by their line. The name is 16
    // blanks because this test sets no diversion name.
    EXPECT_NE(listed.find("             3   " + std::string(16, ' ')), std::string::npos);
}

TEST(CollectingSink, DailyFlowsListStopsAndRepairsAndReadToTheEnd) {
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.reachCount = 2;
    s.control.flowStationCount = 2;
    s.gaugedReach(1) = 1;
    s.gaugedReach(2) = 2;
    const std::string text = "13185000 2011150    100\n13186000 2011150    200\n"
                             "13186000 2011151    201\n"                             // gauge 1 missing: repaired
                             "13185000 20111529000000\n13186000 2011151    202\n"  // too high; of another day
                             "13185000 2011153    1X3\n"                             // unreadable: passed over
                             "13185000 2011153    103\n13186000 2011153    203\n";
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    records::CollectingSink sink;
    output::ReadingLines told(streams, s, sink);
    readDailyFlows(s, hsf, sink, told);
    const std::vector<records::Problem>& p = sink.problems();
    ASSERT_EQ(p.size(), 4u);
    using Severity = records::Problem::Severity;
    // The two values replaced from the previous day are warnings; the wrong date and the
    // unreadable field are errors.
    const Severity severity[] = {Severity::Warning, Severity::Warning, Severity::Error, Severity::Error};
    const int line[] = {3, 4, 5, 6};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p[k].severity, severity[k]) << k;
        EXPECT_EQ(p[k].line, line[k]) << k;
        EXPECT_EQ(p[k].file, "FLOWAC.HSF") << k;
    }
    EXPECT_EQ(p[2].message, "1 FLOW STATION NUMBER  13186000WRONG DATE FOR DAY   2011152\n");
    EXPECT_TRUE(p[2].pause);
    // The flow field begins at column 17, so the place points at the 1X3 and not at the station or
    // the day.
    EXPECT_EQ(p[3].firstColumn, 17);
    // Each problem's kind and data, as a checker places it without reading its message.
    using Kind = records::Problem::Kind;
    using Quantity = records::Problem::Quantity;
    using Repair = records::Problem::Repair;
    // The data a problem carries besides its message; fields that do not apply to its kind are
    // expected to be 0.
    struct Typed {
        Kind kind;
        int key, otherKey, dateFound, dateExpected;
        Repair repair;
        long long high;
    };
    // In the first row key is the station that was due and otherKey the one found in its place. In
    // the third, the record carries day 2011151 where 2011152 was due.
    const Typed typed[] = {
        {Kind::missingRecord, 13185000, 13186000, 2011151, 0, Repair::previousDay, 0},
        {Kind::valueOutOfRange, 13185000, 0, 2011152, 0, Repair::previousDay, 9000000},
        {Kind::wrongDate, 13186000, 0, 2011151, 2011152, Repair::none, 0},
        {Kind::unreadableField, 0, 0, 0, 0, Repair::none, 0},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p[k].kind, typed[k].kind);
        EXPECT_EQ(p[k].key, typed[k].key);
        EXPECT_EQ(p[k].otherKey, typed[k].otherKey);
        EXPECT_EQ(p[k].dateFound, typed[k].dateFound);
        EXPECT_EQ(p[k].dateExpected, typed[k].dateExpected);
        EXPECT_EQ(p[k].repair, typed[k].repair);
        EXPECT_EQ(p[k].high, typed[k].high);
        // The last problem is the unreadable field, for which no quantity is checked.
        if (k < 3) {
            EXPECT_EQ(p[k].quantity, Quantity::flow);
        }
    }
    // The repairs are in the report as in a run; every day is read.
    EXPECT_EQ(streams.text(2), p[0].message + p[1].message);
    // Days 2011150 to 2011153: neither the errors nor the repairs cost a day.
    EXPECT_EQ(s.measuredDays, 4);
    EXPECT_EQ(s.flowDaily(1, 2), 100.0f);
    // A repair can build on a repair: day 3 takes the value of day 2, which was itself taken from
    // day 1.
    EXPECT_EQ(s.flowDaily(1, 3), 100.0f);
    // The record with the wrong date is reported, yet its flow is kept for the day that was due.
    EXPECT_EQ(s.flowDaily(2, 3), 202.0f);
    EXPECT_EQ(s.flowDaily(1, 4), 103.0f);
}

}  // namespace
}  // namespace flowacct::input
