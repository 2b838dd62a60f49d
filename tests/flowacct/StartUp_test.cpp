// The start-up of a run on a small working set: the console dialogue word for word, which file
// sets which total for each combination of answers, the control file's groups, the projected
// days, the stops and the refusals of values beyond the tables.
#include "flowacct/driver/StartUp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "flowacct/driver/Control.h"
#include "platform/Stop.h"
#include "records/Problems.h"
#include "tests/flowacct/Fixture.h"

namespace flowacct {
namespace {

using network::State;
using testing::TestConsole;
using testing::WorkingSet;

// What one start-up leaves behind. An empty stop means that startUp returned normally; otherwise
// it holds the Stop thrown, and the state and the report streams stand as they were at that
// moment.
struct Outcome {
    std::unique_ptr<State> s;
    ReportStreams streams;
    std::string console;
    std::optional<platform::Stop> stop;
};

// Runs startUp once on a fresh state and catches its Stop, so a test can look at the tables and
// the texts after a stop as well as after a normal return. A test that needs a complete start-up
// therefore has to check that stop is empty, because a stop does not fail by itself here.
std::unique_ptr<Outcome> startWith(const WorkingSet& w, const std::string& answers,
                                   const network::Profile& p = network::currentProfile) {
    auto o = std::make_unique<Outcome>();
    o->s = std::make_unique<State>(p);
    // The control file names its report streams only in group 2, so whatever is reported before
    // that point goes to the stream set here.
    o->s->reportStream = 2;
    InputFiles in = w.open();
    TestConsole console(answers);
    try {
        startUp(*o->s, in, o->streams, console.console());
    } catch (const platform::Stop& stop) {
        // The Stop is copied into the outcome, because the caught object ends with this block.
        o->stop = stop;
    }
    // Taken after both ways out, so the dialogue shown before a stop is kept too.
    o->console = console.shown();
    return o;
}

// The blanks at the ends of two of these lines are part of the text compared. No line end follows
// the question, and the answer is not echoed, so any further question starts with its own line
// end.
const std::string dialogueStart =
    "\n"
    "    IF THIS IS THE FIRST RUN OF THE YEAR, OR IF YOU\n"
    "    ARE RESETTING ALL SYSTEM AND RESERVOIR AND/OR  \n"
    "    DIVERSION STORAGE ACCUMULATED TOTALS, THEN YOU \n"
    "    MUST READ THESE VALUES FROM THE CHANGE FILE.   \n"
    "    TO READ NEW VALUES ENTER Y/N: ";

// The first answer decides how long the dialogue is: N ends it after the opening question, Y
// brings the two further questions, diversion storage first and reservoir system second.
TEST(Dialogue, WordForWord) {
    WorkingSet w;
    EXPECT_EQ(startWith(w, "N\n")->console, dialogueStart);
    EXPECT_EQ(startWith(w, "Y\nN\nN\n")->console,
              dialogueStart +
                  "\n    DO YOU WISH TO READ NEW DIVERSION STORAGE TOTALS? Y/N: "
                  "\n    DO YOU WISH TO READ NEW RESERVOIR SYSTEM TOTALS? Y/N: ");
}

// Which file sets which total (used to date, remaining, evaporation to date, storage right 1
// stored, year to date 1), for every combination of answers.
TEST(StartUp, AnswersChooseTheFilesOfTheTotals) {
    // The expected numbers identify their source, since the files hold different values for the
    // same total: evaporation 41 comes from FLOWAC.ALR and 31 from FLOSYS.IND, for example. canal
    // and system are the flags that the second and third answers set.
    struct Case {
        const char* answers;
        bool canal, system;
        float used, remaining, evap;
        double stored, ytd;
    };
    // Evaporation depends on both later answers. Without the canal totals it is 41 in every row,
    // even where FLOSYS.IND was read; with both sets it is 31; with the canal totals alone no file
    // gives it and it stays 0. Y followed by two N gives the same totals as a plain N.
    const Case cases[] = {
        {"N\n", false, false, 11, 12, 41, 51, 52},      // FLOWAC.ALD, FLOWAC.ALR, FLOWAC.ALM
        {"y\nY\nY\n", false, false, 11, 12, 41, 51, 52},  // lower case is no
        {"", false, false, 11, 12, 41, 51, 52},         // end of input is no
        {"Y\nY\nY\n", true, true, 0, 21, 31, 33, 32},   // FLOCAN.IND, FLOSYS.IND
        {"Y\nN\nY\n", false, true, 11, 12, 41, 33, 32},  // FLOSYS.IND, its evaporation replaced by FLOWAC.ALR
        {"Y\nY\nN\n", true, false, 0, 21, 0, 51, 52},   // FLOCAN.IND, FLOWAC.ALM; no evaporation file
        {"Y\nN\nN\n", false, false, 11, 12, 41, 51, 52},
    };
    WorkingSet w;
    for (const Case& c : cases) {
        auto o = startWith(w, c.answers);
        // An assertion, not an expectation: after a stop the totals below would be those of a
        // half-finished start-up.
        ASSERT_FALSE(o->stop) << c.answers;
        const State& s = *o->s;
        EXPECT_EQ(s.readCanalTotals, c.canal) << c.answers;
        EXPECT_EQ(s.readSystemTotals, c.system) << c.answers;
        // Both diversions of the working set carry the same totals, so one expected pair serves
        // for the two.
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(s.divStorageUsedToDate(k), c.used) << c.answers;
            EXPECT_EQ(s.divStorageRemaining(k), c.remaining) << c.answers;
        }
        EXPECT_EQ(s.reservoirEvapToDate(1), c.evap) << c.answers;
        EXPECT_EQ(s.storageRightStored(1), c.stored) << c.answers;
        EXPECT_EQ(s.yearToDate(1), c.ytd) << c.answers;
    }
}

// Checks one value or more from each kind of table, mostly at its last position (day 5, reach 2,
// station 2), where an index off by one would show.
TEST(StartUp, PeriodAndTablesOfTheWorkingSet) {
    WorkingSet w;
    auto o = startWith(w, "N\n");
    const State& s = *o->s;
    EXPECT_EQ(s.measuredDays, 5);
    // Without projected days this equals the last measured day, 5, and not the day after it. With
    // three projected days the next test gets 6 for the same five measured days.
    EXPECT_EQ(s.firstProjectedDay, 5);
    EXPECT_EQ(s.lastDay, 5);
    EXPECT_EQ(s.lastDiversionDay, 5);
    EXPECT_EQ(s.reportStream, 2);
    EXPECT_EQ(s.reachName(2), "REACH 2 AT THE MILL     ");
    EXPECT_EQ(s.resName(1), "CLEARWATER RES  ");
    EXPECT_EQ(s.flowDaily(2, 5), 204.0f);
    EXPECT_EQ(s.divFlowDaily(2, 5), 20.0f);
    EXPECT_EQ(s.resContentDaily(1, 5), 50000.0);
    EXPECT_EQ(s.rightDiv(2), 2);
    EXPECT_EQ(s.keyDiversion(33), 3);  // not in the list: the empty position after it
    // The 33 key diversions not found are the only report lines.
    EXPECT_EQ(testing::lines(o->streams.text(2)).size(), 33u);
}

// Five measured days, 360 to 364 of 2011, and three projected ones. 2011 has 365 days, so day 6 is
// 2011365, day 7 turns to 2012001 and day 8 is the second day of 2012.
TEST(StartUp, ProjectedDaysContinueTheCalendarIntoTheNextYear) {
    WorkingSet w;
    w.runControl[17] = 3;  // projectedDays
    std::string hsf;
    for (int d = 360; d <= 364; ++d)
        for (int g : {13185000, 13186000}) hsf += std::to_string(g) + " 2011" + std::to_string(d) + "    100\n";
    w.other["FLOWAC.HSF"] = hsf;
    // The diversions cover day 1 only while the flows cover five days. The last diversion day is
    // thus 1, and its 20 must be carried across the remaining measured days as well as the
    // projected ones.
    w.other["FLOWAC.HSD"] = "13190100 2011360     10\n13190200 2011360     20\n";
    w.other["FLOWAC.HSR"] = "";
    // Empty files of totals do not stop the start-up, unlike a FLOWAC.ALM that holds one record,
    // which the refusals below include.
    w.other["FLOWAC.ALD"] = w.other["FLOWAC.ALR"] = w.other["FLOWAC.ALM"] = "";
    auto o = startWith(w, "N\n");
    ASSERT_FALSE(o->stop);
    const State& s = *o->s;
    EXPECT_EQ(s.measuredDays, 5);
    EXPECT_EQ(s.firstProjectedDay, 6);
    EXPECT_EQ(s.lastDay, 8);
    EXPECT_EQ(s.dateKey(6), 2011365);
    EXPECT_EQ(s.dateKey(7), 2012001);
    EXPECT_EQ(s.yearOf(8), 2012);
    EXPECT_EQ(s.dayOfYear(8), 2);
    EXPECT_EQ(s.divFlowDaily(2, 8), 20.0f);  // copied from the last diversion day, day 1
}

TEST(ControlFile, GroupsOfNoValuesStillTakeALine) {
    WorkingSet w;
    // With every count at 0 the groups have no values to read. Value 8 set to 2 makes the run end
    // after its listing, so no daily file matters.
    w.runControl = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // a listing-only run
    w.reachDown = w.reachOrder = w.reachRes = w.reachAvgDays = w.reachKind = w.gaugedReach = w.reachFlowLag =
        w.reachDivLag = w.resDayLag = {};
    // One empty line for the reach names and one for the reservoir names.
    w.names = "\n\n";
    auto o = startWith(w, "N\n");
    ASSERT_TRUE(o->stop);
    // A listing-only run ends through a Stop too, with status 0. A group that took no line, or one
    // too many, would put the reading out of step with the file.
    EXPECT_EQ(o->stop->status, 0);
    EXPECT_TRUE(o->stop->pause);
}

// A line of the control file holds 16 values of five columns, so the 20 values of a reach group
// run over to a second line with the last four.
TEST(ControlFile, TwentyReachesTakeTwoLinesAGroup) {
    WorkingSet w;
    w.runControl[1] = 20;
    w.runControl[7] = 2;  // listing only: the daily files are not needed
    std::vector<int> down(20, 0), order(20), none(20, 0), avg(20, 1);
    for (int r = 1; r <= 20; ++r) order[r - 1] = r;
    // The last value stands on the second line of its group and differs from the running number
    // 20, so finding 7 at position 20 shows that the continuation line was read. Reach 7 then
    // occurs twice in the order, which is accepted.
    order[19] = 7;
    w.reachDown = w.reachRes = w.reachKind = w.reachFlowLag = w.reachDivLag = none;
    w.reachOrder = order;
    w.reachAvgDays = avg;
    w.names = "";
    // Three names of 24 characters to a line: six full lines hold reaches 1 to 18, and the
    // seventh, where the limit would be 21, is cut to reaches 19 and 20.
    for (int line = 0; line < 7; ++line) {
        for (int r = 3 * line + 1; r <= std::min(20, 3 * line + 3); ++r) {
            std::string n = "REACH " + std::to_string(r);
            // Names are read by position, so each is filled with blanks to its full width;
            // otherwise the following name would shift left.
            w.names += n + std::string(24 - n.size(), ' ');
        }
        w.names += "\n";
    }
    w.names += "CLEARWATER RES  \n";
    // Groups 1 and 2: 3 lines; 3 to 7, 9 and 10: two lines each; 8 and 11: one; names: 7 and 1.
    EXPECT_EQ(testing::lines(w.control()).size(), 27u);
    auto o = startWith(w, "N\n");
    ASSERT_TRUE(o->stop);
    EXPECT_EQ(o->stop->status, 0);
    EXPECT_EQ(o->s->reachOrder(20), 7);
    EXPECT_EQ(o->s->reachName(20), "REACH 20                ");
    // The reservoir name is the last line of the file, so it is right only if every group before
    // it took the proper number of lines.
    EXPECT_EQ(o->s->resName(1), "CLEARWATER RES  ");
}

// With a collecting sink every refused value is listed with its line and columns, taken as the
// nearest allowed one, and the groups are read to the end.
TEST(ControlFile, CollectingSinkListsEveryRefusedValueAndReadsAllGroups) {
    // Three values are wrong, each in a different group, and the sink lets reading go on after
    // each of them.
    WorkingSet w;
    w.reachDown = {3, 0};
    w.reachAvgDays = {16, 1};
    w.gaugedReach = {1, 27};
    State s(network::currentProfile);
    s.reportStream = 2;
    InputFiles in = w.open();
    records::CollectingSink sink;
    ReportStreams streams;
    TestConsole console("");
    // The order matters: the counts of group 1 say how many values the later groups hold, so they
    // are read and checked before readControlGroups uses them.
    ASSERT_TRUE(readRunControl(s, in.ind, sink));
    ASSERT_TRUE(checkRunControl(s, sink));
    readControlGroups(s, in.ind, sink, streams, console.console());
    const std::vector<records::Problem>& p = sink.problems();
    ASSERT_EQ(p.size(), 3u);
    struct Want {
        int line, first, last;
        const char* found;
        const char* expected;
    };
    const Want want[] = {{4, 1, 5, "3", "0 TO 2"}, {7, 1, 5, "16", "AT MOST 15"}, {9, 6, 10, "27", "1 TO 26"}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[k].file, "FLOWAC.IND");
        EXPECT_EQ(p[k].line, want[k].line) << k;
        EXPECT_EQ(p[k].firstColumn, want[k].first) << k;
        EXPECT_EQ(p[k].lastColumn, want[k].last) << k;
        EXPECT_EQ(p[k].found, want[k].found) << k;
        EXPECT_EQ(p[k].expected, want[k].expected) << k;
    }
    // The 3 was lowered to the highest allowed value, 2, and the 27 below to 26.
    EXPECT_EQ(s.reachDown(1), 2);
    EXPECT_EQ(s.gaugedReach(2), 26);
    EXPECT_EQ(s.resName(1), "CLEARWATER RES  ");

    // A count beyond the tables: the groups are not to be read.
    s.control.reachCount = 99;
    EXPECT_FALSE(checkRunControl(s, sink));
    EXPECT_EQ(sink.problems().back().line, 1);
    EXPECT_EQ(sink.problems().back().firstColumn, 6);
}

TEST(ControlFile, EndingWithinGroup1StopsWithThePauseAndNoMessage) {
    // Group 1 has 19 values on two lines. The first text lacks both lines; the second has the 16
    // values of the first line and ends before the last three.
    for (const char* text : {"", "    2    2    2    2    1    0    1    0    0    0    7    0    0   33    2    0\n"}) {
        WorkingSet w;
        State s(network::currentProfile);
        s.reportStream = 2;
        ReportStreams streams;
        InputFiles in = w.open();
        in.ind = platform::InputFile::fromText("FLOWAC.IND", text);
        TestConsole console("N\n");
        try {
            startUp(s, in, streams, console.console());
            // The expectations stand in the catch block, so a start-up that returns normally would
            // pass unnoticed without this failure.
            ADD_FAILURE() << "no stop";
        } catch (const platform::Stop& stop) {
            EXPECT_EQ(stop.status, 1);
            EXPECT_TRUE(stop.pause);
            // Its problem: the control file ends early, at the line reached; no message to write.
            ASSERT_TRUE(stop.problem);
            EXPECT_EQ(stop.problem->kind, records::Problem::Kind::fileEndsEarly);
            EXPECT_EQ(stop.problem->file, "FLOWAC.IND");
            // The line reached is 0 for the empty text, whose first character is the terminating
            // zero, and 1 for the text of one line.
            EXPECT_EQ(stop.problem->line, text[0] ? 1 : 0);
            EXPECT_EQ(stop.problem->message, "");
        }
        EXPECT_EQ(streams.text(2), "");
        EXPECT_EQ(console.shown(), "");  // before the dialogue
    }
}

// Every refusal: the message names the file, the value and the limit; exit status 1, no pause.
TEST(Refusals, ValuesBeyondTheTables) {
    // The defaults at the end let most rows give only a name, a change and a message. A row names
    // a profile, a stream or a cut only where it differs from the current build, stream 2 and the
    // whole file.
    struct Case {
        const char* what;
        std::function<void(WorkingSet&)> change;
        std::string message;  // the last report line
        const network::Profile* profile = &network::currentProfile;
        int stream = 2;
        int controlLines = 0;  // the control file cut after this many lines
    };
    // n counts the values of group 1 from 1, as the messages do, while runControl counts from 0:
    // value(18, 362) sets runControl[17], the projected days.
    auto value = [](int n, int v) { return [n, v](WorkingSet& w) { w.runControl[n - 1] = v; }; };
    const Case cases[] = {
        {"101 diversions", value(1, 101), " INPUT ERROR IN FLOWAC.IND: DIVERSION COUNT (GROUP 1 VALUE 1) IS 101, ALLOWED 0 TO 100"},
        {"80 diversions, legacy", value(1, 80), " INPUT ERROR IN FLOWAC.IND: DIVERSION COUNT (GROUP 1 VALUE 1) IS 80, ALLOWED 0 TO 75",
         &network::legacyProfile},
        {"27 reaches", value(2, 27), " INPUT ERROR IN FLOWAC.IND: REACH COUNT (GROUP 1 VALUE 2) IS 27, ALLOWED 0 TO 26"},
        {"26 reaches, legacy", value(2, 26), " INPUT ERROR IN FLOWAC.IND: REACH COUNT (GROUP 1 VALUE 2) IS 26, ALLOWED 0 TO 24",
         &network::legacyProfile},
        {"negative reaches", value(2, -1), " INPUT ERROR IN FLOWAC.IND: REACH COUNT (GROUP 1 VALUE 2) IS -1, ALLOWED 0 TO 26"},
        {"1001 rights", value(3, 1001), " INPUT ERROR IN FLOWAC.IND: RIGHT COUNT (GROUP 1 VALUE 3) IS 1001, ALLOWED 0 TO 1000"},
        {"851 rights, legacy", value(3, 851), " INPUT ERROR IN FLOWAC.IND: RIGHT COUNT (GROUP 1 VALUE 3) IS 851, ALLOWED 0 TO 850",
         &network::legacyProfile},
        {"5 reservoirs", value(7, 5), " INPUT ERROR IN FLOWAC.IND: RESERVOIR COUNT (GROUP 1 VALUE 7) IS 5, ALLOWED 0 TO 4"},
        {"8 storage rights", value(11, 8), " INPUT ERROR IN FLOWAC.IND: STORAGE RIGHT COUNT (GROUP 1 VALUE 11) IS 8, ALLOWED 0 TO 7"},
        {"7 storage rights, legacy", value(11, 7),
         " INPUT ERROR IN FLOWAC.IND: STORAGE RIGHT COUNT (GROUP 1 VALUE 11) IS 7, ALLOWED 0 TO 6", &network::legacyProfile},
        {"34 key diversions", value(14, 34),
         " INPUT ERROR IN FLOWAC.IND: KEY DIVERSION COUNT (GROUP 1 VALUE 14) IS 34, ALLOWED 0 TO 33"},
        {"31 gauges", value(15, 31), " INPUT ERROR IN FLOWAC.IND: FLOW STATION COUNT (GROUP 1 VALUE 15) IS 31, ALLOWED 0 TO 30"},
        {"26 gauges, legacy", value(15, 26),
         " INPUT ERROR IN FLOWAC.IND: FLOW STATION COUNT (GROUP 1 VALUE 15) IS 26, ALLOWED 0 TO 25", &network::legacyProfile},
        {"first stream 0", [](WorkingSet& w) { w.reportStreams = {0, 2, 0}; },
         " INPUT ERROR IN FLOWAC.IND: FIRST REPORT STREAM (GROUP 2) IS 0, ALLOWED A NUMBER ABOVE 0 (EVERY MESSAGE GOES TO IT)"},
        {"stream of a file", [](WorkingSet& w) { w.reportStreams = {2, 16, 0}; },
         " INPUT ERROR IN FLOWAC.IND: REPORT STREAM (GROUP 2) IS 16, ALLOWED A NUMBER OTHER THAN 1, 5 TO 8 AND 10 TO 16"},
        {"reach below beyond the reaches", [](WorkingSet& w) { w.reachDown = {3, 0}; },
         " INPUT ERROR IN FLOWAC.IND: REACH NUMBER IN REACHDOWN (GROUP 3) IS 3, ALLOWED 0 TO 2"},
        {"order beyond the reaches, to the first stream 9",
         [](WorkingSet& w) {
             // Once group 2 has been read, messages go to the first stream it names. The refusal
             // in group 4 must therefore appear on stream 9 and not on the preset 2.
             w.reportStreams = {9, 2, 0};
             w.reachOrder = {1, -2};
         },
         " INPUT ERROR IN FLOWAC.IND: REACH NUMBER IN REACHORDER (GROUP 4) IS -2, ALLOWED 0 TO 2", &network::currentProfile,
         9},
        {"reservoir 2 of 1", [](WorkingSet& w) { w.reachRes = {2, 0}; },
         " INPUT ERROR IN FLOWAC.IND: RESERVOIR NUMBER IN REACHRES (GROUP 5) IS 2, ALLOWED 0 TO 1"},
        {"16 averaging days", [](WorkingSet& w) { w.reachAvgDays = {1, 16}; },
         " INPUT ERROR IN FLOWAC.IND: AVERAGING DAYS IN REACHAVGDAYS (GROUP 6) IS 16, ALLOWED AT MOST 15"},
        {"gauge of reach 27", [](WorkingSet& w) { w.gaugedReach = {1, 27}; },
         " INPUT ERROR IN FLOWAC.IND: REACH NUMBER IN GAUGEDREACH (GROUP 8) IS 27, ALLOWED 1 TO 26"},
        {"gauge of reach 25, legacy", [](WorkingSet& w) { w.gaugedReach = {1, 25}; },
         " INPUT ERROR IN FLOWAC.IND: REACH NUMBER IN GAUGEDREACH (GROUP 8) IS 25, ALLOWED 1 TO 24", &network::legacyProfile},
        {"control file ending in group 10", [](WorkingSet&) {}, " INPUT ERROR IN FLOWAC.IND: THE FILE ENDS IN GROUP 10",
         &network::currentProfile, 2, 10},
        {"diversion of reach 3", [](WorkingSet& w) { w.other["FLOWAC.DPL"] = "  13190100         3  0  ALDER CANAL\n"; },
         " INPUT ERROR IN FLOWAC.DPL LINE 1: REACH OF THE DIVERSION IS 3, ALLOWED 0 TO 2"},
        {"diversion of reach -1", [](WorkingSet& w) { w.other["FLOWAC.DPL"] = "  13190100        -1  0  ALDER CANAL\n"; },
         " INPUT ERROR IN FLOWAC.DPL LINE 1: REACH OF THE DIVERSION IS -1, ALLOWED 0 TO 2"},
        // The extra records are part of the list: one missing is refused like a missing diversion.
        {"extra diversion record missing", value(9, 1),
         " INPUT ERROR IN FLOWAC.DPL: THE FILE ENDS AFTER 2 RECORDS, 3 EXPECTED"},
        {"extra diversion records missing, legacy", value(9, 4),
         " INPUT ERROR IN FLOWAC.DPL: THE FILE ENDS AFTER 2 RECORDS, 6 EXPECTED", &network::legacyProfile},
        {"diversion list short", [](WorkingSet& w) { w.other["FLOWAC.DPL"] = "  13190100         1  0  ALDER CANAL\n"; },
         " INPUT ERROR IN FLOWAC.DPL: THE FILE ENDS AFTER 1 RECORDS, 2 EXPECTED"},
        {"rights file short", [](WorkingSet& w) { w.other["FLOWAC.RTS"] = ""; },
         " INPUT ERROR IN FLOWAC.RTS: THE FILE ENDS AFTER 0 RECORDS, 2 EXPECTED"},
        {"period of 367 days", value(18, 362),
         " INPUT ERROR: 5 MEASURED DAYS IN FLOWAC.HSF AND 362 PROJECTED DAYS (GROUP 1 VALUE 18) EXCEED THE 366 DAYS OF A PERIOD"},
        {"empty flow file with projected days",
         [](WorkingSet& w) {
             w.runControl[17] = 2;
             w.other["FLOWAC.HSF"] = "";
         },
         " INPUT ERROR IN FLOWAC.HSF: NO COMPLETE DAY TO PROJECT FROM"},
        {"empty diversion file with projected days",
         [](WorkingSet& w) {
             // The flow file still has its five days here, so the refusal comes from the
             // diversions alone: there is no day of them to copy forward.
             w.runControl[17] = 2;
             w.other["FLOWAC.HSD"] = "";
         },
         " INPUT ERROR IN FLOWAC.HSD: NO COMPLETE DAY TO PROJECT FROM"},
        {"system file of one record", [](WorkingSet& w) { w.other["FLOWAC.ALM"] = "99999901M2011153      51.0\n"; },
         " INPUT ERROR IN FLOWAC.ALM: THE FILE HOLDS 1 RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING"},
    };
    for (const Case& c : cases) {
        WorkingSet w;
        if (c.profile == &network::legacyProfile) {  // six storage rights, 24 key diversions
            // The legacy build allows no more than 6 storage rights, so the set must fit that
            // build first, or each legacy row would be refused for this value. It comes before the
            // row's own change, which may set the same value again, as the row with 7 storage
            // rights does.
            w.runControl[10] = 6;
            w.runControl[13] = 24;
        }
        c.change(w);
        State s(*c.profile);
        s.reportStream = 2;
        ReportStreams streams;
        InputFiles in = w.open();
        if (c.controlLines > 0) {
            // The ten lines kept are two of group 1 and one each of groups 2 to 9, so the file
            // ends where group 10 should begin.
            std::vector<std::string> l = testing::lines(w.control());
            std::string cut;
            for (int i = 0; i < c.controlLines; ++i) cut += l[i] + "\n";
            in.ind = platform::InputFile::fromText("FLOWAC.IND", cut);
        }
        TestConsole console("N\n");
        try {
            startUp(s, in, streams, console.console());
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const platform::Stop& stop) {
            EXPECT_EQ(stop.status, 1) << c.what;
            // A refused value ends the run without the pause, in contrast to a control file that
            // ends within group 1.
            EXPECT_FALSE(stop.pause) << c.what;
        }
        std::vector<std::string> l = testing::lines(streams.text(c.stream));
        ASSERT_FALSE(l.empty()) << c.what;
        // Only the last line is compared, so lines reported before the refusal do not disturb the
        // check.
        EXPECT_EQ(l.back(), c.message) << c.what;
    }
}

// Checked only when a day will be accounted.
TEST(Refusals, BeforeTheDayLoop) {
    // These checks read the state and no file, so a row changes the state directly.
    struct Case {
        const char* what;
        std::function<void(State&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"no rights", [](State& s) { s.control.rightCount = 0; },
         " INPUT ERROR IN FLOWAC.IND: RIGHT COUNT (GROUP 1 VALUE 3) IS 0, ALLOWED 1 TO 1000 WHEN DAYS ARE ACCOUNTED"},
        {"convergence reach 3 of 2", [](State& s) { s.control.convergenceReach = 3; },
         " INPUT ERROR IN FLOWAC.IND: CONVERGENCE REACH (GROUP 1 VALUE 4) IS 3, ALLOWED 1 TO 2"},
        {"32 key diversions", [](State& s) { s.control.keyDiversionCount = 32; },
         " INPUT ERROR IN FLOWAC.IND: KEY DIVERSION COUNT (GROUP 1 VALUE 14) IS 32, ALLOWED 33 WHEN DAYS ARE ACCOUNTED"},
        {"three blocks from 1864-06-01",
         [](State& s) {
             s.control.rightCount = 7;  // restarts at rights 3, 5 and 7
             // Odd rights get 1864-06-01 and even ones the later 1900-01-01, so the date falls
             // back at rights 3, 5 and 7. Right 1 has nothing before it and does not count as a
             // restart, which leaves three against the two allowed.
             for (int i = 1; i <= 7; ++i) s.rightDate(i) = i % 2 ? 18640601 : 19000101;
         },
         " INPUT ERROR IN FLOWAC.RTS: THE NUMBER OF BLOCKS RESTARTING AT 18640601 IS 3, ALLOWED AT MOST 2"},
        {"four blocks from 1894-07-02",
         [](State& s) {
             s.control.rightCount = 9;  // restarts at rights 3, 5, 7 and 9
             // The same pattern over nine rights falls back four times, one more than the three
             // allowed for this date.
             for (int i = 1; i <= 9; ++i) s.rightDate(i) = i % 2 ? 18940702 : 19000101;
         },
         " INPUT ERROR IN FLOWAC.RTS: THE NUMBER OF BLOCKS RESTARTING AT 18940702 IS 4, ALLOWED AT MOST 3"},
    };
    for (const Case& c : cases) {
        State s(network::currentProfile);
        s.reportStream = 2;
        // The smallest set of values that checkAccountedRun accepts for this build; each row then
        // spoils one part of it.
        s.control.rightCount = 2;
        s.control.reachCount = 2;
        s.control.convergenceReach = 2;
        s.control.keyDiversionCount = 33;
        s.rightDate(1) = 18700101;
        s.rightDate(2) = 18800101;
        ReportStreams streams;
        // Called outside the try block on purpose of order: a Stop thrown here would fail the
        // test, so the stop caught below can come only from the row's change.
        checkAccountedRun(s, streams);  // the working values pass
        c.change(s);
        try {
            checkAccountedRun(s, streams);
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const platform::Stop& stop) {
            // The stop carries its problem: the message written, the value and the bounds it is outside.
            ASSERT_TRUE(stop.problem) << c.what;
            const records::Problem& p = *stop.problem;
            EXPECT_EQ(p.message, c.message) << c.what;
            EXPECT_EQ(p.kind, records::Problem::Kind::valueOutOfRange) << c.what;
            // The file named in the problem must be the one the message names, so the two cannot
            // drift apart.
            EXPECT_NE(c.message.find(" IN " + p.file + ":"), std::string::npos) << c.what;
            // The value must lie outside its own bounds: convergence reach 3, for example, is
            // above the high bound 2.
            EXPECT_TRUE(p.bounded && (p.value < p.low || p.value > p.high)) << c.what;
        }
        // The message must also have been written to the report stream, not only carried by the
        // Stop.
        EXPECT_EQ(testing::lines(streams.text(2)).back(), c.message) << c.what;
    }
    State legacy(network::legacyProfile);  // the legacy build needs 24
    legacy.control.rightCount = 2;
    legacy.control.reachCount = 1;
    // The upper limit of the convergence reach is the reach count, so 1 is the only value allowed
    // with one reach.
    legacy.control.convergenceReach = 1;
    legacy.control.keyDiversionCount = 24;
    ReportStreams streams;
    EXPECT_NO_THROW(checkAccountedRun(legacy, streams));
}

// Both lists together cover the numbers around each edge of the file streams. 0 is not a file
// stream, so its refusal as the first report stream, tested above, needs a check of its own; 2, 3
// and 9 are free for reports.
TEST(ReportStreams, FileStreamNumbers) {
    for (int n : {1, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}) EXPECT_TRUE(isFileStreamNumber(n)) << n;
    for (int n : {-1, 0, 2, 3, 4, 9, 17, 120}) EXPECT_FALSE(isFileStreamNumber(n)) << n;
}

}  // namespace
}  // namespace flowacct
