// Each record of the input files written by its definition and read back by it, field by field.
#include "formats/flow/Inputs.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace formats::flow {
namespace {

// The record is read from the line without its line end, which must be there. The text must not be
// empty.
records::Record readLine(const records::Layout& layout, const std::string& text) {
    EXPECT_EQ(text.back(), '\n');
    return records::Record::read(layout, std::string_view(text).substr(0, text.size() - 1));
}

TEST(Inputs, EveryLayoutIsNamedOnceAndItsValuesAtMostOnce) {
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const Definition* d : inputDefinitions) {
        // The file name alone is not enough to tell layouts apart: FLOWAC.IND has four of them, so
        // the pair with the record's name has to be new.
        EXPECT_TRUE(seen.insert({d->file, d->record}).second) << d->file;
        // a name for each of the first values at most
        int names = 0;
        // Counts one name at the start and one more after each blank, so the names must be parted
        // by single blanks; an empty list counts 0.
        for (std::size_t at = 0; at < d->fields.size(); at = d->fields.find(' ', at + 1)) ++names;
        EXPECT_LE(names, d->layout.recordValues()) << d->file << " " << d->record;
    }
    EXPECT_EQ(seen.size(), std::size(inputDefinitions));
}

TEST(Inputs, RunControlRecordTakesTwoLinesAndKeepsItsValuesInOrder) {
    RunControlRecord c;
    int n = 1;
    // Value n is 3n, so a value that slips by one place shows: the 9th is 27, the 15th 45 and the
    // 19th 57.
    for (const auto& v : RunControlRecord::fields) c.*v.member = n++ * 3;
    const std::string text = c.lines();
    // Sixteen fields of 5 columns and three of 5, each line with its line end.
    ASSERT_EQ(text.size(), 81u + 16u);
    EXPECT_EQ(text.substr(80, 1), "\n");
    // A string of its own, because `lines` below holds views and a view of a temporary would
    // dangle.
    const std::string second = text.substr(81, 15);
    const std::vector<std::string_view> lines = {std::string_view(text).substr(0, 80), second};
    const RunControlRecord back = RunControlRecord::from(records::Record::read(RunControlRecord::layout, lines));
    EXPECT_EQ(back.diversionCount, 3);
    EXPECT_EQ(back.extraDiversionRecords, 27);
    EXPECT_EQ(back.flowStationCount, 45);
    EXPECT_EQ(back.shortReportDays, 57);
}

TEST(Inputs, GroupsTakeAsManyLinesAsTheyNeedAndOneWhenEmpty) {
    EXPECT_EQ(IntegerGroup::lines({}), "\n");
    // One value more than a line holds, so the second line has a single field and ends at column
    // 5.
    std::vector<int> v(17);
    for (int k = 0; k < 17; ++k) v[k] = k + 1;
    const std::string t = IntegerGroup::lines(v);
    EXPECT_EQ(t, records::format(IntegerGroup::layout, std::span<const int>(v.data(), 16)) + "   17\n");
    static_assert(IntegerGroup::line(1).lastColumn() == 5 && IntegerGroup::line(16).lastColumn() == 80);
    const std::vector<std::string> names = {"HEADWATER REACH", "MILL REACH", "LOWER REACH", "DELTA"};
    const std::string r = ReachNameGroup::lines(names);
    // Three names of 24 characters and a line end make 73; the fourth name alone makes 25, as a
    // short line is not filled out to 72 columns.
    ASSERT_EQ(r.size(), 73u + 25u);
    EXPECT_EQ(r.substr(24, 24), "MILL REACH              ");
    EXPECT_EQ(readLine(ReachNameGroup::line(1), r.substr(73)).a(0), "DELTA                   ");
    EXPECT_EQ(ReservoirNameGroup::lines(std::vector<std::string>{"UPPER LAKE"}), "UPPER LAKE      \n");
}

TEST(Inputs, DiversionAndRightRecordsReadBackAsWritten) {
    DiversionRecord d{13190100, 0, -1, "ALDER CANAL"};
    EXPECT_EQ(d.line(), "  13190100         0 -1  ALDER CANAL     \n");
    const DiversionRecord db = DiversionRecord::from(readLine(DiversionRecord::layout, d.line()));
    EXPECT_EQ(db.divNumber, 13190100);
    EXPECT_EQ(db.divReach, 0);
    EXPECT_EQ(db.divType, -1);
    // The text comes back with the blanks of its 16 columns, not as it was given.
    EXPECT_EQ(db.divName, "ALDER CANAL     ");

    RightRecord r{1870, 4, 1, 6.25, 13195000, 0, -2, 30, 100, 250};
    EXPECT_EQ(r.line(), "  1870 4 1          6.250  13195000    0   -2   30.  100  250\n");
    const RightRecord rb = RightRecord::from(readLine(RightRecord::layout, r.line()));
    // The three date fields make one number: 1870 x 10000 + 4 x 100 + 1.
    EXPECT_EQ(rb.rightDate(), 18700401);
    EXPECT_EQ(rb.rightAmount, 6.25);
    EXPECT_EQ(rb.rightDivNo, 13195000);
    EXPECT_EQ(rb.rightType, -2);
    EXPECT_EQ(rb.rightVolumeLimit, 30.0f);
    EXPECT_EQ(rb.rightSeasonStart, 100);
    EXPECT_EQ(rb.rightSeasonEnd, 250);
}

TEST(Inputs, DailyRecordsReadOnlyTheirFirstValues) {
    // Further values, readable or not, are never converted.
    const FlowRecord f = FlowRecord::from(readLine(FlowRecord::read, "13185000 2011150    100   xx.x\n"));
    // The layout `read` ends at column 23, after the first flow, so the text xx.x in the columns
    // behind it is not touched.
    EXPECT_EQ(f.gauge, 13185000);
    EXPECT_EQ(f.dateKey(), 2011150);
    EXPECT_EQ(f.flow, 100.0f);
    // Writing stops after the first flow as well: the record has no members for the other eight.
    EXPECT_EQ((FlowRecord{13185000, ' ', 2011, 150, 100}.line()), "13185000 2011150   100.\n");

    const DiversionDayRecord d = DiversionDayRecord::from(readLine(DiversionDayRecord::read, "13190100 2011150   10.5 junk\n"));
    EXPECT_EQ(d.divNumber, 13190100);
    EXPECT_EQ(d.dateKey, 2011150);
    // A decimal point in the field overrides the 0 decimals of F7.0, so the half is kept.
    EXPECT_EQ(d.diversion, 10.5f);

    const ReservoirDayRecord rr{13190000, ' ', 2011150, 50000, -0.2f, 1.0f};
    const ReservoirDayRecord rb = ReservoirDayRecord::from(readLine(ReservoirDayRecord::read, rr.line()));
    EXPECT_EQ(rb.resStationNo, 13190000);
    EXPECT_EQ(rb.content, 50000.0);
    EXPECT_EQ(rb.evaporation, 0.0f);  // F7.0 keeps no decimals
    EXPECT_EQ(rb.precipitation, 1.0f);
}

// A record read straight from a line of the plain kind (fromPlain) is the record read through its
// layout, member by member: random records as written, a few of their characters changed.
template <class Rec, class Members>
void expectPlainAsGeneral(std::mt19937& rng, const Rec& written, Members members, int& taken) {
    std::string line = written.line();
    line.pop_back();
    static const char alphabet[] = "0123456789 -+.EA";
    // The count starts at -1, 0, 1 or 2, so about half of the lines stay as written and the others
    // get one or two characters replaced, here or there by the same one.
    for (int k = static_cast<int>(rng() % 4) - 1; k > 0; --k) line[rng() % line.size()] = alphabet[rng() % 16];
    Rec plain{};
    // Refusing a line is allowed, so there is nothing to compare; `taken` counts the others.
    if (!Rec::fromPlain(line, plain)) return;
    ++taken;
    Rec general{};
    try {
        general = Rec::from(records::Record::read(Rec::read, line));
    } catch (const records::ReadError& e) {
        // A line that fromPlain takes must be readable through the layout too, so an error here is
        // a failure.
        FAIL() << line << ": " << e.what();
    }
    EXPECT_TRUE(members(plain) == members(general)) << line;
}

TEST(Inputs, RecordsReadStraightFromPlainLinesAsThroughTheirLayouts) {
    // The fixed seed gives the same lines at each run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(2024);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto tenths = [&](int hi) { return static_cast<float>(any(-hi, hi)) / 10.0f; };
    auto hundredths = [&](int hi) { return static_cast<float>(any(-hi, hi)) / 100.0f; };
    const auto diversion = [](const DiversionDayRecord& x) {
        return std::tuple(x.divNumber, x.flag, x.dateKey, x.diversion);
    };
    const auto flow = [](const FlowRecord& x) { return std::tuple(x.gauge, x.flag, x.year, x.dayOfYear, x.flow); };
    const auto reservoir = [](const ReservoirDayRecord& x) {
        return std::tuple(x.resStationNo, x.flag, x.dateKey, x.content, x.evaporation, x.precipitation);
    };
    const auto right = [](const RightRecord& x) {
        return std::tuple(x.year, x.month, x.day, x.rightAmount, x.rightDivNo, x.unused, x.rightType,
                          x.rightVolumeLimit, x.rightSeasonStart, x.rightSeasonEnd);
    };
    int taken = 0;
    for (int n = 0; n < 3000; ++n) {
        // The last three digits need not be a day of the year; the flow record takes only the year
        // from it (2011900 / 1000 = 2011) and draws its day apart.
        const int date = any(1900001, 2099366);
        expectPlainAsGeneral(rng, DiversionDayRecord{any(-999999, 99999999), 'A', date, tenths(99999)}, diversion,
                             taken);
        expectPlainAsGeneral(rng, FlowRecord{any(0, 99999999), ' ', date / 1000, any(1, 366), tenths(999999)}, flow,
                             taken);
        // The largest content, written as "999999.", just fills the 7 columns.
        const double content = any(0, 999999);
        expectPlainAsGeneral(rng,
                             ReservoirDayRecord{any(0, 99999999), 'B', date, content, hundredths(99), hundredths(999)},
                             reservoir, taken);
        const RightRecord r{any(1850, 2030),  any(1, 12), any(1, 31),  any(0, 999999) / 1000.0,
                            any(0, 99999999), any(0, 9),  any(-2, 3), static_cast<float>(any(0, 99999)),
                            any(0, 365),      any(0, 365)};
        expectPlainAsGeneral(rng, r, right, taken);
        // Stops at the first round with a failure instead of reporting thousands of lines.
        if (HasFailure()) return;
    }
    // Of 12000 lines (3000 rounds of four records) more than half must have been compared; without
    // this the test would pass even if fromPlain refused every line.
    EXPECT_GT(taken, 6000);
}

}  // namespace
}  // namespace formats::flow
