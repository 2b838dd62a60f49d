/*
 * Checks the summary's wording and line order on hand-built records, and the day-by-day noting of
 * overdrawn accounts. stateAt, files and recordOf set up the end of a run without running one: the
 * day reached, the season file flags and the text of FLOWAC.ALD steer which lines come out. The
 * state, files and answers must outlive the record, which only points to them.
 */
#include "flowacct/driver/RunSummary.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/Profile.h"

namespace flowacct {
namespace {

// A state as the run leaves it: ten days from 2011190, the day loop at `day`.
std::unique_ptr<network::State> stateAt(int day, bool seasonFiles) {
    auto s = std::make_unique<network::State>(network::currentProfile);
    s->lastDay = 10;
    // Day 5, the first one accounted, gets 2011194, the first date in the expected lines.
    for (int i = 1; i <= 10; ++i) s->dateKey(i) = 2011189 + i;
    s->day = day;
    s->readCanalTotals = s->readSystemTotals = seasonFiles;
    return s;
}

// Every file but FLOWAC.ALD holds one unread line, so only that one can be told as empty. The
// order must be that of the members of InputFiles.
InputFiles files(const std::string& ald) {
    using platform::InputFile;
    auto e = [](const char* n) { return InputFile::fromText(n, "x\n"); };
    return {e("FLOWAC.IND"), e("FLOWAC.DPL"), e("FLOSYS.IND"), e("FLOCAN.IND"), e("FLOWAC.RTS"), e("FLOWAC.HSF"),
            e("FLOWAC.HSD"), e("FLOWAC.HSR"), InputFile::fromText("FLOWAC.ALD", ald), e("FLOWAC.ALR"), e("FLOWAC.ALM")};
}

RunRecord recordOf(const network::State* s, InputFiles* in, std::vector<std::string> written, int repairs) {
    RunRecord r;
    r.state = s;
    r.inputs = in;
    r.written = std::move(written);
    r.repairs = repairs;
    return r;
}

// Day 11 is one past lastDay, so days 5 to 10 count, 6 in all. The empty FLOWAC.ALD goes
// unmentioned because the season files gave the totals, and without repairs no pointer follows.
TEST(RunSummary, NormalEndFromTheSeasonFiles) {
    auto s = stateAt(11, true);
    InputFiles in = files("");
    RunRecord r = recordOf(s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL"}, 0);
    EXPECT_EQ(runSummary("FLOWACPC", r),
              (std::vector<std::string>{"FLOWACPC: totals from the season files FLOCAN.IND and FLOSYS.IND",
                                        "FLOWACPC: 6 days accounted (2011194 to 2011199)",
                                        "FLOWACPC: wrote FLOWAC.RPT and FLOWAC.NAL"}));
}

// Days 5, 6 and 7 are finished when the run stops on day 8, hence 3 days. The empty file and the
// repairs lead to the pointer without --answers.
TEST(RunSummary, EmptyCarriedOverFileAndRepairsPointToTheChecker) {
    auto s = stateAt(8, false);  // stopped on day 8
    InputFiles in = files("");
    RunRecord r = recordOf(s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL", "FLOWAC.R03"}, 2);
    const auto lines = runSummary("FLOWAC", r);
    ASSERT_LE(lines.size(), 6u);
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("FLOWAC: ", 0), 0u) << l;
    EXPECT_EQ(lines[1], "FLOWAC: FLOWAC.ALD is empty: every diversion's totals start at 0");
    EXPECT_EQ(lines[2], "FLOWAC: 3 days accounted (2011194 to 2011196), stopped on day 2011197");
    EXPECT_EQ(lines[3], "FLOWAC: 2 daily values repaired, the report says which");
    EXPECT_EQ(lines[4], "FLOWAC: wrote FLOWAC.RPT, FLOWAC.NAL and FLOWAC.R03");
    EXPECT_EQ(lines[5].rfind("FLOWAC: flowac-check lists", 0), 0u);
}

// With no state, no answers and repairs at -1, the line on the files is all that remains.
TEST(RunSummary, StopBeforeTheFilesOpen) {
    EXPECT_EQ(runSummary("FLOWACPC", RunRecord{}), std::vector<std::string>{"FLOWACPC: no file written"});
}

TEST(RunSummary, CarriedOverFilesReadWithoutRepairsNeedNoPointer) {
    auto s = stateAt(11, false);
    InputFiles in = files("13190100 2011193      10.0     100.0\n");
    std::string_view line;
    // The file is now at its end but has had a line read, so it does not count as empty.
    in.ald.next(line);  // read, as the run reads it
    RunRecord r = recordOf(s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL"}, 0);
    const auto lines = runSummary("FLOWACPC", r);
    EXPECT_EQ(lines.front(), "FLOWACPC: totals carried over from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM");
    EXPECT_EQ(lines.back(), "FLOWACPC: wrote FLOWAC.RPT and FLOWAC.NAL");
}

// What the run accepted without a word before: an answer taken as no that was not an N, a daily
// line read short, a storage account overdrawn; each named, the summary within eight lines.
TEST(RunSummary, AnswersTakenAsNoShortLinesAndOverdrawnAccounts) {
    auto s = stateAt(11, false);
    s->control.diversionCount = 1;
    s->divNumber(1) = 13204000;
    s->divName(1) = "KNOLLTOP CO     ";
    InputFiles in = files("");
    RunRecord r = recordOf(s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL"}, 2);
    // The second question holds no Y/N, so its empty answer is not reported as a no.
    const std::vector<platform::Console::Answer> answers = {
        {1, "y", "MUST READ THESE VALUES FROM THE CHANGE FILE. TO READ NEW VALUES ENTER Y/N:"}, {2, "", ""}};
    r.answers = &answers;
    records::Problem cut;
    cut.file = "FLOWAC.HSF";
    cut.line = 30;
    cut.count = 20;
    cut.expectedCount = 23;
    cut.expected = "flow (columns 17-23, 21-23 missing)";
    r.shortLines = {cut};
    // One line listed out of three counted gives the "2 more" of the expected text.
    r.shortLineCount = 3;
    r.overdrawn = {{1, 30, 2011190, 2011199, -337.9f}};
    const auto lines = runSummary("FLOWACPC", r);
    ASSERT_LE(lines.size(), 8u);
    // Every line the summary can hold appears here at once.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "FLOWACPC: totals carried over from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM (answer line 1, 'y' was "
                        "taken as no: only an upper-case Y is yes)");
    EXPECT_EQ(lines[3], "FLOWACPC: 2 daily values repaired, the report says which");
    EXPECT_EQ(lines[4], "FLOWACPC: FLOWAC.HSF line 30 is 20 columns, its record 23: flow (columns 17-23, 21-23 missing) read "
                        "as blanks; 2 more daily lines read short");
    EXPECT_EQ(lines[5], "FLOWACPC: storage overdrawn (a negative storage remaining in FLOWAC.NAL): KNOLLTOP CO (13204000) "
                        "-337.9 AF on 2011-07-18 (2011199), below 0 on 30 days from 2011-07-09 (2011190)");
    // The answer and the short lines call for --answers, although repairs and an empty file were
    // met too.
    EXPECT_EQ(lines[7], "FLOWACPC: flowac-check --answers FILE lists each of these, with its file and line");
}

TEST(RunSummary, AnAnswerTakenAsNoIsSaidAlsoWhenTheRunStopsEarly) {
    RunRecord r;
    const std::vector<platform::Console::Answer> answers = {{0, "", "TO READ NEW VALUES ENTER Y/N:"}};
    r.answers = &answers;
    EXPECT_EQ(runSummary("FLOWACPC", r).front(),
              "FLOWACPC: the end of the answers was taken as no: only an upper-case Y is yes");
}

// Diversion 1 stays above the limit of -0.05 and gets no entry. Diversion 2 is noted on days 6 and
// 7, so its single entry counts 2 days, keeps 2011195 as first date and replaces -12.5 with -20.0.
TEST(RunSummary, OverdrawnAccountsAreNotedDayByDay) {
    auto s = stateAt(6, false);
    s->control.diversionCount = 2;
    s->divStorageRemaining(1) = -0.04f;  // written as -0.0: not below 0 in the results
    s->divStorageRemaining(2) = -12.5f;
    std::vector<Overdrawn> o;
    noteOverdrawn(*s, o);
    // The day is moved on by hand, as the second call must find a new date.
    s->day = 7;
    s->divStorageRemaining(2) = -20.0f;
    noteOverdrawn(*s, o);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].diversion, 2);
    EXPECT_EQ(o[0].days, 2);
    EXPECT_EQ(o[0].firstDate, 2011195);
    EXPECT_EQ(o[0].lastDate, 2011196);
    EXPECT_EQ(o[0].last, -20.0f);
}

}  // namespace
}  // namespace flowacct
