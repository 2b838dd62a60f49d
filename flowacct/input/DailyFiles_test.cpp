// The daily files: the period fixed by the flow file, the repairs and their message lines, the
// stops, the diversion file in and out of the irrigation season, the reservoir file, the
// projected days.
#include "flowacct/input/DailyFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flowacct/input/InputError.h"
#include "flowacct/output/ReadingLines.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "platform/Stop.h"
#include "records/Write.h"
#include "tests/TextLines.h"

namespace flowacct::input {
namespace {

using network::State;

using formats::flow::FlowRecord;
using formats::flow::ReservoirDayRecord;

// The first fields of a record of `layout`, as a hand-typed line holds them (no line end).
template <class... A>
std::string keyFields(const records::Layout& layout, const A&... v) {
    // The layout is cut to as many fields as values are given, so one helper types the start of a
    // flow record (four fields) and of a reservoir record (three).
    std::string t = records::format(layout.firstFields(sizeof...(A)), v...);
    // Without its line end the text can be continued with the value fields; the callers add the
    // newline after the last one.
    t.pop_back();
    return t;
}

// A value of a daily record's field (seven columns): a whole number without its point (so
// 9000000 fits), else with two decimals.
std::string field(float v) {
    // Fields count from 0 here: 0 to 3 are the gauge, the blank, the year and the day that flow()
    // types through keyFields, so 4 is the flow itself. daily() uses the same width for its three
    // values.
    const records::Layout::Columns c = FlowRecord::layout.columnsOf(4);
    // Both column numbers are inclusive, hence the one added. The text starts as blanks of the
    // full width, so the number is written in place and the next field begins in its own column.
    std::string t(static_cast<std::size_t>(c.last - c.first + 1), ' ');
    const int w = static_cast<int>(t.size());
    // A value that survives the trip through long has no fraction: 9000000 is written as an
    // integer filling all seven columns, while 2.5 comes back as 2 and goes to the branch with two
    // decimals.
    if (v == static_cast<float>(static_cast<long>(v)))
        records::writeI(t.data(), w, static_cast<long>(v));
    else
        records::writeF(t.data(), w, 2, v);
    return t;
}

using testtext::lines;

// The run's sink for the length of one call: a problem stops the run.
struct Stops {
    // The readers take the sink by non-const reference, which a temporary cannot bind to directly.
    // The conversion below hands out this member instead; the temporary lives to the end of the
    // full expression, so the reference stays good for the whole call.
    RunStop sink;
    operator records::ProblemSink&() { return sink; }
};
// The state must be the one being read, and streams the one whose text the test looks at
// afterwards, since the message of a stop is written there.
Stops stops(ReportStreams& streams, const State& s) { return {RunStop(streams, s)}; }

// The report of a run for the length of one call: the repairs written to it.
struct Told {
    // Members are constructed in the order of their declaration, so noted has to stay declared
    // before lines, which is given it here.
    Told(ReportStreams& streams, const State& s) : lines(streams, s, noted) {}
    records::CollectingSink noted;
    output::ReadingLines lines;
    operator ReadingReport&() { return lines; }
};

// One line of the flow file. The single blank fills the field between gauge and year, which the
// layout counts as a field of its own.
std::string flow(int gauge, int year, int doy, float cfs) {
    return keyFields(FlowRecord::layout, gauge, ' ', year, doy) + field(cfs) + "\n";
}
// One line for the diversion file or the reservoir file. The diversion tests give only a, which
// stands where the diversion is read; b and c are then typed as 0. dateKey is year * 1000 + day of
// year, so day 150 of 2011 is 2011150.
std::string daily(int number, int dateKey, float a, float b = 0, float c = 0) {
    return keyFields(ReservoirDayRecord::layout, number, ' ', dateKey) + field(a) + field(b) + field(c) + "\n";
}

// Gauges of the given reaches, in this order within a day.
State gauged(std::vector<int> reaches) {
    // The station numbers are not set here: they come with the profile, for example 13185000 for
    // reach 1 and 13190500 for reach 3. The reaches must be given in ascending order of those
    // numbers, because the reader takes a lower number for an extra gauge and a higher one for a
    // missing gauge.
    State s(network::currentProfile);
    // Messages go to this stream, which is why the tests look at streams.text(2).
    s.reportStream = 2;
    s.control.reachCount = 26;
    s.control.flowStationCount = static_cast<int>(reaches.size());
    // The station list of the state counts from 1, the vector from 0.
    for (std::size_t k = 0; k < reaches.size(); ++k) s.gaugedReach(static_cast<int>(k) + 1) = reaches[k];
    return s;
}

// Days first..first+days-1 of `year`, every gauge of `s` with flow 100 * reach + day.
std::string flowDays(const State& s, int year, int first, int days) {
    // The day in the flow value counts from 0: reach 4 has 400 on the first day and 404 on the
    // fifth. The day of year is not carried into a next year, so first + days - 1 has to stay
    // within the year.
    std::string t;
    for (int d = 0; d < days; ++d)
        for (int k = 1; k <= s.control.flowStationCount; ++k)
            t += flow(s.flowStationNo(s.gaugedReach(k)), year, first + d, 100.0f * s.gaugedReach(k) + d);
    return t;
}

// How a read ended. Both members stay false when it returned normally; pause has a meaning only
// together with stopped.
struct Stopped {
    bool stopped = false;
    bool pause = false;
};

// Runs one read and turns a stop into a value the test can compare. Only platform::Stop is caught;
// another exception goes on to the test framework and fails the test.
Stopped readWith(const std::function<void()>& read) {
    try {
        read();
    } catch (const platform::Stop& stop) {
        // Every stop caught here is expected to end the run with status 1, so the cases need not
        // repeat it.
        EXPECT_EQ(stop.status, 1);
        return {true, stop.pause};
    }
    return {};
}

// Days 150 to 154 are complete. Day 155 has three of the four gauges, so the file ends inside day
// 6 and measuredDays stays at the 5 set when that day was begun.
TEST(DailyFlows, APartialDayDoesNotCount) {
    State s = gauged({1, 2, 3, 4});
    std::string text = flowDays(s, 2011, 150, 5) + flow(13185000, 2011, 155, 1) + flow(13186000, 2011, 155, 2) +
                       flow(13190500, 2011, 155, 3);
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    FlowFileEnd end = readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.measuredDays, 5);
    EXPECT_EQ(s.dateKey(5), 2011154);
    EXPECT_EQ(s.yearOf(1), 2011);
    EXPECT_EQ(s.dayOfYear(1), 150);
    EXPECT_EQ(s.flowDaily(4, 5), 404.0f);
    // The end comes from the last record read, not from the last complete day, so it gives 155
    // while measuredDays stops at day 154.
    EXPECT_EQ(end.year, 2011);  // the projected days continue from the last record
    EXPECT_EQ(end.dayOfYear, 155);
    EXPECT_EQ(streams.text(2), "");
}

// Gauge 13186000 is below the awaited 13190500 and is skipped as extra once its date agrees.
// 99999999 is above the highest data number and must be dropped before it is compared; otherwise
// it would make reach 3 look missing, which on day 1 is a stop.
TEST(DailyFlows, ExtraGaugesAndRecordsThatAreNotData) {
    State s = gauged({1, 3});
    std::string text = flow(13185000, 2011, 150, 1) + flow(13186000, 2011, 150, 2) /* not gauged */ +
                       flow(99999999, 2011, 150, 9) + flow(13190500, 2011, 150, 3);
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.measuredDays, 1);
    EXPECT_EQ(s.flowDaily(3, 1), 3.0f);
    EXPECT_EQ(streams.text(2), "");
}

// Day 156 is inside the season, so the silence comes from the rule for reach 10 alone and not from
// the one for gauges absent in winter. The flag is set on day 7 and cleared on the complete days.
TEST(DailyFlows, Reach10MissingIsFlaggedWithoutAMessage) {
    State s = gauged({9, 10, 11});
    std::string text = flowDays(s, 2011, 150, 6) + flow(13206000, 2011, 156, 7) + flow(13211000, 2011, 156, 8);
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.measuredDays, 7);
    EXPECT_EQ(s.reach10Missing(7), 1);
    EXPECT_EQ(s.reach10Missing(6), 0);
    EXPECT_EQ(s.flowDaily(10, 7), 0.0f);
    EXPECT_EQ(s.flowDaily(11, 7), 8.0f);  // the record went on to the next gauge
    EXPECT_EQ(streams.text(2), "");
}

TEST(DailyFlows, OffSeasonGaugeMissingInJanuaryAndInMay) {
    // The same gap on either side of April 1: on day 2 the record of 13210831 arrives while reach
    // 15 waits for 13210824. In January the gauge is excused and gets 0; in May it takes the 1500
    // of day 1, with a message.
    for (int doy : {10, 130}) {
        State s = gauged({14, 15, 16});
        std::string text = flowDays(s, 2011, doy, 1) + flow(13210810, 2011, doy + 1, 1) + flow(13210831, 2011, doy + 1, 3);
        platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
        ReportStreams streams;
        readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
        EXPECT_EQ(s.measuredDays, 2);
        if (doy == 10) {
            EXPECT_EQ(s.flowDaily(15, 2), 0.0f);
            EXPECT_EQ(streams.text(2), "");
        } else {
            EXPECT_EQ(s.flowDaily(15, 2), 1500.0f);
            EXPECT_EQ(streams.text(2), " REACH NUMBER   13210824 MISSING ON DAY   2011131     REACH NUMBER  13210831  READ "
                                       "INSTEAD. PREVIOUS DAY VALUE ASSUMED.\n");
        }
    }
}

// The limit itself is out of range, as only a flow below 9000000 is accepted: day 3 falls back to
// the 20 of day 2, while 8999999 on day 4 is kept. Day 1 has no day before it, so its 9000000 is
// stored unchanged and without a message. A float holds both numbers exactly.
TEST(DailyFlows, FlowOutOfRangeTakesThePreviousDayExceptOnDay1) {
    State s = gauged({1});
    std::string text = flow(13185000, 2011, 150, 9000000.0f) + flow(13185000, 2011, 151, 20) +
                       flow(13185000, 2011, 152, 9000000.0f) + flow(13185000, 2011, 153, 8999999.0f);
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.flowDaily(1, 1), 9000000.0f);
    EXPECT_EQ(s.flowDaily(1, 3), 20.0f);
    EXPECT_EQ(s.flowDaily(1, 4), 8999999.0f);
    EXPECT_EQ(streams.text(2), " STATION NUMBER    13185000     HAS FLOW GREATER THAN 9000000 ON DAY   2011152 ,PREVIOUS DAY "
                               "VALUE ASSUMED.\n");
}

// The stops of the flow file: the message lines and whether the operator must press Enter.
TEST(DailyFlows, Stops) {
    // Each case carries its own copy of the state, so what one read stores before it stops cannot
    // reach the next case.
    struct Case {
        const char* what;
        State s;
        std::string text;
        std::string lastLines;
        bool pause;
    };
    State two = gauged({1, 2});
    // Thirteen gauges in ascending order of their numbers, none excused in June.
    State thirteen = gauged({1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17});
    std::vector<Case> cases;
    // The first gauge fixes the date of day 4 as 2011153; the second then arrives with 2011152 and
    // is refused.
    cases.push_back({"wrong date", two,
                     flowDays(two, 2011, 150, 3) + flow(13185000, 2011, 153, 1) + flow(13186000, 2011, 152, 2),
                     "1 FLOW STATION NUMBER  13186000WRONG DATE FOR DAY   2011153\n", true});
    // The only record is that of the second gauge. It still sets the date of day 1, which the
    // message shows, and there is no earlier flow to put in for the first gauge.
    cases.push_back({"gauge missing on day 1", two, flow(13186000, 2011, 150, 2),
                     " REACH NUMBER   13185000 MISSING ON DAY   2011150     REACH NUMBER  13186000  READ INSTEAD. "
                     "PREVIOUS DAY VALUE ASSUMED.\n ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED\n",
                     true});
    // Day 20 is day of year 150 + 19 = 169. Its single record is for 13213000, the highest number
    // still taken as data, so it stays pending while reaches 1 to 9, 14 and 15 are replaced. That
    // makes eleven, and reach 16, the twelfth, stops the run.
    cases.push_back({"twelfth gauge missing on day 20", thirteen,
                     flowDays(thirteen, 2011, 150, 19) + flow(13213000, 2011, 169, 1),
                     " REACH NUMBER   13210831 MISSING ON DAY   2011169     REACH NUMBER  13213000  READ INSTEAD. "
                     "PREVIOUS DAY VALUE ASSUMED.\n MISSING FLOWS EXCEED 10 \n",
                     false});
    // Not const, because the reader writes into the state held by the case.
    for (Case& c : cases) {
        platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", c.text);
        ReportStreams streams;
        Stopped st = readWith([&] { readDailyFlows(c.s, hsf, stops(streams, c.s), Told(streams, c.s)); });
        EXPECT_TRUE(st.stopped) << c.what;
        EXPECT_EQ(st.pause, c.pause) << c.what;
        const std::string t = streams.text(2);
        // The lengths are unsigned: with a report shorter than the expected end, the subtraction
        // below would wrap around and substr would throw. ASSERT leaves the test first.
        ASSERT_GE(t.size(), c.lastLines.size()) << c.what;
        // Only the end is compared, since repairs made before the stop have already written their
        // own lines.
        EXPECT_EQ(t.substr(t.size() - c.lastLines.size()), c.lastLines) << c.what;
    }
}

// The other side of the twelfth-gauge stop: the count is tested before a repair, so the eleventh
// missing gauge meets a count of 10 and is still replaced. Reach 10 is left out of the list
// because its absence is neither counted nor reported.
TEST(DailyFlows, ElevenReplacedGaugesStillRun) {
    State s = gauged({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13});
    // Day 2 holds only reach 13: reaches 1 to 9, 11 and 12 are replaced and the day completes.
    std::string text = flowDays(s, 2011, 150, 1) + flow(13213000, 2011, 151, 6);
    platform::InputFile hsf = platform::InputFile::fromText("FLOWAC.HSF", text);
    ReportStreams streams;
    readDailyFlows(s, hsf, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.measuredDays, 2);
    EXPECT_EQ(lines(streams.text(2)).size(), 11u);
    EXPECT_EQ(s.flowDaily(12, 2), 1200.0f);
}

// Diversions: 1 (ordinary), 2 (type 1: not measured in this file), 3 (ordinary).
State threeDiversions(int year, int firstDoy, int days) {
    // The diversion reader takes the dates from the state, where the flow reader puts them in a
    // run, so they are set by hand here. Days after the given ones stay without a date and count
    // as outside the season.
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.diversionCount = 3;
    for (int k = 1; k <= 3; ++k) s.divNumber(k) = 13190000 + 100 * k;
    s.divType(2) = 1;
    for (int d = 1; d <= days; ++d) {
        s.yearOf(d) = year;
        s.dayOfYear(d) = firstDoy + d - 1;
        s.dateKey(d) = year * 1000 + firstDoy + d - 1;
    }
    return s;
}

// On day 3 the record of 13190300 arrives first: diversion 1 is repaired and the record stays
// pending for diversion 3. Its value is the 10 that day 2 had itself received by repair, so a
// value can be carried over several days.
TEST(DailyDiversions, InSeasonRepairsAndTheUnmeasuredType) {
    State s = threeDiversions(2011, 150, 3);
    std::string text = daily(13190100, 2011150, 10) + daily(13190300, 2011150, 30) +  // no record for type 1
                       daily(13190100, 2011151, 9000000) + daily(13190300, 2011151, 31) +
                       daily(13190300, 2011152, 32);  // diversion 1 missing on day 3
    platform::InputFile hsd = platform::InputFile::fromText("FLOWAC.HSD", text);
    ReportStreams streams;
    readDailyDiversions(s, hsd, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.divFlowDaily(1, 2), 10.0f);
    EXPECT_EQ(s.divFlowDaily(1, 3), 10.0f);
    EXPECT_EQ(s.divFlowDaily(3, 3), 32.0f);
    // Day 4 has no date and is tried as a day outside the season; the file has ended, so the count
    // stays at 3.
    EXPECT_EQ(s.lastDiversionDay, 3);
    EXPECT_EQ(lines(streams.text(2)),
              (std::vector<std::string>{
                  " DIVERSION NUMBER  13190100     HAS FLOW GREATER THAN 9000000 ON DAY   2011151 ,PREVIOUS DAY VALUE ASSUMED.",
                  " DIVERSION NUMBER   13190100 MISSING ON DAY   2011152     DIVERSION NUMBER  13190300  READ INSTEAD. "
                  "PREVIOUS DAY VALUE ASSUMED."}));
}

// On day 2 the record of 13190300 is offered to diversions 1, 2 and 3 in turn and matches only the
// last. No message is written, because a diversion without a record is normal outside the season.
TEST(DailyDiversions, OutsideTheSeasonEveryDiversionIsReadAndGapsKeepZero) {
    State s = threeDiversions(2011, 10, 3);
    std::string text = daily(13190100, 2011010, 10) + daily(13190200, 2011010, 20) + daily(13190300, 2011010, 30) +
                       daily(13190300, 2011011, 31) +                                 // 1 and 2 missing
                       daily(13190100, 2011012, 12) + daily(13190200, 2011012, 22);  // 3 missing
    platform::InputFile hsd = platform::InputFile::fromText("FLOWAC.HSD", text);
    ReportStreams streams;
    readDailyDiversions(s, hsd, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.divFlowDaily(2, 1), 20.0f);  // read although of type 1
    EXPECT_EQ(s.divFlowDaily(1, 2), 0.0f);
    EXPECT_EQ(s.divFlowDaily(3, 2), 31.0f);
    // Values read before the file ended remain in the state, although day 3 is not counted in
    // lastDiversionDay.
    EXPECT_EQ(s.divFlowDaily(1, 3), 12.0f);
    EXPECT_EQ(s.divFlowDaily(3, 3), 0.0f);
    EXPECT_EQ(s.lastDiversionDay, 2);  // the file ended while day 3 was read
    EXPECT_EQ(streams.text(2), "");
}

// After diversion 1 of day 1 the next record is again 13190100, dated 2011011. By number alone it
// would be passed over as lying before diversion 2 and the 11 would be lost; the date check ends
// the day first and keeps it pending for day 2.
TEST(DailyDiversions, OutsideTheSeasonARecordOfTheNextDayEndsTheDay) {
    State s = threeDiversions(2011, 10, 2);
    std::string text = daily(13190100, 2011010, 10) + daily(13190100, 2011011, 11) + daily(13190300, 2011011, 31);
    platform::InputFile hsd = platform::InputFile::fromText("FLOWAC.HSD", text);
    ReportStreams streams;
    readDailyDiversions(s, hsd, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.divFlowDaily(1, 1), 10.0f);
    EXPECT_EQ(s.divFlowDaily(1, 2), 11.0f);
    EXPECT_EQ(s.divFlowDaily(3, 2), 31.0f);
    EXPECT_EQ(s.lastDiversionDay, 2);
}

TEST(DailyDiversions, Stops) {
    struct Case {
        const char* what;
        std::string text;
        std::string lastLines;
        bool pause;
    };
    // The first case completes day 1 and then finds a record for day 2 still dated 2011150. In
    // neither case does a repair come before the stop, so the whole report can be compared.
    const std::vector<Case> cases = {
        {"wrong date", daily(13190100, 2011150, 1) + daily(13190300, 2011150, 3) + daily(13190100, 2011150, 1),
         "1DIVERSION NUMBER   13190100 WRONG DATE FOR DAY   2011151\n", true},
        {"missing on day 1", daily(13190300, 2011150, 3),
         " DIVERSION NUMBER   13190100 MISSING ON DAY   2011150     DIVERSION NUMBER  13190300  READ INSTEAD. PREVIOUS "
         "DAY VALUE ASSUMED.\n ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED\n",
         true},
    };
    for (const Case& c : cases) {
        State s = threeDiversions(2011, 150, 3);
        platform::InputFile hsd = platform::InputFile::fromText("FLOWAC.HSD", c.text);
        ReportStreams streams;
        Stopped st = readWith([&] { readDailyDiversions(s, hsd, stops(streams, s), Told(streams, s)); });
        EXPECT_TRUE(st.stopped) << c.what;
        EXPECT_EQ(st.pause, c.pause) << c.what;
        EXPECT_EQ(streams.text(2), c.lastLines) << c.what;
    }
}

// The single record of day 2 has a number above all sixty but still within the data, so it stays
// pending and each diversion in turn is missing. 51 are replaced; the next one finds the count at
// 51 and stops the run.
TEST(DailyDiversions, FiftySecondMissingDiversionStopsWithoutPause) {
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.diversionCount = 60;
    std::string text;
    for (int k = 1; k <= 60; ++k) {
        s.divNumber(k) = 13190000 + k;
        text += daily(s.divNumber(k), 2011150, static_cast<float>(k));
    }
    for (int d = 1; d <= 2; ++d) {
        s.yearOf(d) = 2011;
        s.dayOfYear(d) = 149 + d;
        s.dateKey(d) = 2011149 + d;
    }
    text += daily(13199999, 2011151, 1);  // day 2 holds none of the sixty
    platform::InputFile hsd = platform::InputFile::fromText("FLOWAC.HSD", text);
    ReportStreams streams;
    Stopped st = readWith([&] { readDailyDiversions(s, hsd, stops(streams, s), Told(streams, s)); });
    EXPECT_TRUE(st.stopped);
    EXPECT_FALSE(st.pause);
    std::vector<std::string> l = lines(streams.text(2));
    // 51 repair lines, the line for the missing 52nd diversion and the line of the stop make 53.
    // Index 51 is therefore the 52nd diversion, 13190052.
    ASSERT_EQ(l.size(), 53u);
    EXPECT_EQ(l[51].substr(0, 28), " DIVERSION NUMBER   13190052");
    EXPECT_EQ(l[52], " MISSING DIVERSIONS EXCEED 50");
}

// Reservoirs 1 and 2 (13190000, 13194000).
State twoReservoirs(int days) {
    // The two station numbers come with the profile. Dates are set only for the days asked for;
    // later days keep a date key of 0, which no record matches.
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.reservoirCount = 2;
    for (int d = 1; d <= days; ++d) {
        s.yearOf(d) = 2011;
        s.dayOfYear(d) = 149 + d;
        s.dateKey(d) = 2011149 + d;
    }
    return s;
}

// Day 1 is stored as read even out of range, and each repair copies what the day before holds. The
// 9500000 and 99999 of reservoir 1 therefore pass to day 2 (out of range) and day 3 (missing),
// until day 4 brings values of its own.
TEST(DailyReservoirs, RepairsOfContentEvaporationAndPrecipitation) {
    State s = twoReservoirs(4);
    std::string text = daily(13190000, 2011150, 9500000, 99999, 95000) + daily(13194000, 2011150, 200, 2, 3) +
                       daily(13190000, 2011151, 9000000, 99999, 4) + daily(13194000, 2011151, 201, 2.5f, 95000) +
                       daily(13194000, 2011152, 202, 3, 1) +  // reservoir 1 missing
                       daily(13190000, 2011153, 103, 1, 1) + daily(13194000, 2011153, 203, 1, 1);
    platform::InputFile hsr = platform::InputFile::fromText("FLOWAC.HSR", text);
    ReportStreams streams;
    readDailyReservoirs(s, hsr, stops(streams, s), Told(streams, s));
    EXPECT_EQ(s.resContentDaily(1, 1), 9500000.0);  // day 1 is taken as read
    EXPECT_EQ(s.resEvapDaily(1, 1), 99999.0f);
    EXPECT_EQ(s.resPrecipDaily(1, 1), 95000.0f);
    EXPECT_EQ(s.resContentDaily(1, 2), 9500000.0);
    EXPECT_EQ(s.resEvapDaily(1, 2), 99999.0f);
    EXPECT_EQ(s.resPrecipDaily(1, 2), 0.0f);  // not taken with an evaporation out of range
    EXPECT_EQ(s.resPrecipDaily(2, 2), 0.0f);
    EXPECT_EQ(s.resEvapDaily(2, 2), 2.5f);
    EXPECT_EQ(s.resContentDaily(1, 3), 9500000.0);
    EXPECT_EQ(s.resEvapDaily(1, 3), 99999.0f);
    EXPECT_EQ(s.resContentDaily(1, 4), 103.0);
    // Messages come in the order of reading. Reservoir 1 gets two on day 2 and none for its
    // precipitation, which is not looked at once the evaporation is out of range.
    EXPECT_EQ(lines(streams.text(2)),
              (std::vector<std::string>{
                  " RESERVOIR NUMBER  13190000 HAS CONTENTS GREATER THAN 9000000 ON DAY   2011151 ,PREVIOUS DAY VALUE ASSUMED.",
                  " RESERVOIR NUMBER  13190000 HAS EVAPORATION GREATER THAN 90000 ON DAY   2011151 ,PREVIOUS DAY VALUE ASSUMED.",
                  " RESERVOIR NUMBER  13194000 HAS PRECIPITATION GREATER THAN90000 ON DAY,   2011151 ,ZERO VALUE ASSUMED.",
                  " RESERVOIR NUMBER  13190000  MISSING ON DAY   2011152     RESERVOIR NUMBER  13194000  READ INSTEAD. "
                  "PREVIOUS DAY VALUE ASSUMED."}));
}

TEST(DailyReservoirs, StopsWithoutPause) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // The state has one dated day. In the first case the third record is read for day 2, whose
    // date key is 0, and that 0 is the day named in the message.
    const std::vector<Case> cases = {
        {"beyond the period", daily(13190000, 2011150, 1) + daily(13194000, 2011150, 2) + daily(13190000, 2011151, 1),
         "1RESERVOIR NUMBER  13190000 WRONG DATE FOR DAY         0\n"},
        {"missing on day 1", daily(13194000, 2011150, 2),
         " RESERVOIR NUMBER  13190000  MISSING ON DAY   2011150     RESERVOIR NUMBER  13194000  READ INSTEAD. PREVIOUS "
         "DAY VALUE ASSUMED.\n ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED\n"},
    };
    for (const Case& c : cases) {
        State s = twoReservoirs(1);
        platform::InputFile hsr = platform::InputFile::fromText("FLOWAC.HSR", c.text);
        ReportStreams streams;
        Stopped st = readWith([&] { readDailyReservoirs(s, hsr, stops(streams, s), Told(streams, s)); });
        EXPECT_TRUE(st.stopped) << c.what;
        EXPECT_FALSE(st.pause) << c.what;
        EXPECT_EQ(streams.text(2), c.message) << c.what;
    }
}

// Two different days are copied from: reservoir data from measuredDays (10), diversions from
// lastDiversionDay (11). Days 12 and 13 thus get the diversion 11, not the 10 of day 10.
TEST(ProjectedDays, CopyTheLastMeasuredDay) {
    State s(network::currentProfile);
    s.control.reservoirCount = 1;
    s.control.diversionCount = 1;
    s.control.projectedDays = 3;
    s.measuredDays = 10;
    s.firstProjectedDay = 11;
    s.lastDay = 13;
    s.lastDiversionDay = 11;  // a diversion record for day 11 is kept
    s.resContentDaily(1, 10) = 5000.0;
    s.resEvapDaily(1, 10) = 0.25f;
    // Set to show that precipitation is cleared on projected days and not left as it was or
    // copied.
    s.resPrecipDaily(1, 11) = 9.0f;
    s.divFlowDaily(1, 10) = 10.0f;
    s.divFlowDaily(1, 11) = 11.0f;
    fillProjectedDays(s);
    for (int d = 11; d <= 13; ++d) {
        EXPECT_EQ(s.resContentDaily(1, d), 5000.0);
        EXPECT_EQ(s.resEvapDaily(1, d), 0.25f);
        EXPECT_EQ(s.resPrecipDaily(1, d), 0.0f);
        EXPECT_EQ(s.divFlowDaily(1, d), 11.0f);
    }
}

// Both ends belong to the season, and a leap year moves both by one day: day 91 is April 1 in 2011
// but March 31 in 2012, and October 15 is day 288 in 2011 and 289 in 2012.
TEST(IrrigationSeason, AprilFirstToOctoberFifteenth) {
    EXPECT_FALSE(inIrrigationSeason(2011, 90));
    EXPECT_TRUE(inIrrigationSeason(2011, 91));
    EXPECT_TRUE(inIrrigationSeason(2011, 288));
    EXPECT_FALSE(inIrrigationSeason(2011, 289));
    EXPECT_FALSE(inIrrigationSeason(2012, 91));
    EXPECT_TRUE(inIrrigationSeason(2012, 289));
    EXPECT_FALSE(inIrrigationSeason(0, 0));  // a day without a date
}

}  // namespace
}  // namespace flowacct::input
