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
    for (int i = 1; i <= 10; ++i) s->dateKey(i) = 2011189 + i;
    s->day = day;
    s->readCanalTotals = s->readSystemTotals = seasonFiles;
    return s;
}

InputFiles files(const std::string& ald) {
    using platform::InputFile;
    auto e = [](const char* n) { return InputFile::fromText(n, "x\n"); };
    return {e("FLOWAC.IND"), e("FLOWAC.DPL"), e("FLOSYS.IND"), e("FLOCAN.IND"), e("FLOWAC.RTS"), e("FLOWAC.HSF"),
            e("FLOWAC.HSD"), e("FLOWAC.HSR"), InputFile::fromText("FLOWAC.ALD", ald), e("FLOWAC.ALR"), e("FLOWAC.ALM")};
}

TEST(RunSummary, NormalEndFromTheSeasonFiles) {
    auto s = stateAt(11, true);
    InputFiles in = files("");
    RunRecord r{s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL"}, 0};
    EXPECT_EQ(runSummary("FLOWACPC", r),
              (std::vector<std::string>{"FLOWACPC: totals from the season files FLOCAN.IND and FLOSYS.IND",
                                        "FLOWACPC: 6 days accounted (2011194 to 2011199)",
                                        "FLOWACPC: wrote FLOWAC.RPT and FLOWAC.NAL"}));
}

TEST(RunSummary, EmptyCarriedOverFileAndRepairsPointToTheChecker) {
    auto s = stateAt(8, false);  // stopped on day 8
    InputFiles in = files("");
    RunRecord r{s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL", "FLOWAC.R03"}, 2};
    const auto lines = runSummary("FLOWAC", r);
    ASSERT_LE(lines.size(), 6u);
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("FLOWAC: ", 0), 0u) << l;
    EXPECT_EQ(lines[1], "FLOWAC: FLOWAC.ALD is empty: every diversion's totals start at 0");
    EXPECT_EQ(lines[2], "FLOWAC: 3 days accounted (2011194 to 2011196), stopped on day 2011197");
    EXPECT_EQ(lines[3], "FLOWAC: 2 daily values repaired, the report says which");
    EXPECT_EQ(lines[4], "FLOWAC: wrote FLOWAC.RPT, FLOWAC.NAL and FLOWAC.R03");
    EXPECT_EQ(lines[5].rfind("FLOWAC: flowac-check lists", 0), 0u);
}

TEST(RunSummary, StopBeforeTheFilesOpen) {
    EXPECT_EQ(runSummary("FLOWACPC", RunRecord{}), std::vector<std::string>{"FLOWACPC: no file written"});
}

TEST(RunSummary, CarriedOverFilesReadWithoutRepairsNeedNoPointer) {
    auto s = stateAt(11, false);
    InputFiles in = files("13190100 2011193      10.0     100.0\n");
    std::string_view line;
    in.ald.next(line);  // read, as the run reads it
    RunRecord r{s.get(), &in, {"FLOWAC.RPT", "FLOWAC.NAL"}, 0};
    const auto lines = runSummary("FLOWACPC", r);
    EXPECT_EQ(lines.front(), "FLOWACPC: totals carried over from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM");
    EXPECT_EQ(lines.back(), "FLOWACPC: wrote FLOWAC.RPT and FLOWAC.NAL");
}

}  // namespace
}  // namespace flowacct
