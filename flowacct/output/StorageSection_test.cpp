// The storage section: reservoir and storage-right table, summary, year-to-date line, averaging
// error, the full and the compact diversion table, in both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "flowacct/output/StorageSection.h"
#include "tests/TextLines.h"

using flowacct::ReportStreams;
using flowacct::output::averagingError;
using flowacct::output::buildShortList;
using flowacct::output::compactRows;
using flowacct::output::writeStorageSection;
using network::State;

namespace {

using testtext::lines;

using testtext::cols;

// Pads a name to the 16 characters of a name field, as the column checks and the shortListName
// comparisons expect. A name may have at most 16 characters: 16 - n.size() is unsigned and would
// wrap round for a longer one.
std::string name16(const std::string& n) { return n + std::string(16 - n.size(), ' '); }

// Two reservoirs, three diversions (the second of type 1, left out of the compact list).
State section(const network::Profile& p) {
    // The profile picks the build under test, current or legacy. What is not set below keeps the
    // value a new State starts with, and the expected lines rely on that: the zeros in the tables,
    // the 60% and 0% of the decrees and the choice of the compact diversion table.
    State s(p);
    s.day = 5;
    s.yearOf(5) = 2011;
    s.dayOfYear(5) = 154;  // JUN 3
    // The tests read the section back with text(2), so this number and theirs must change
    // together.
    s.reportStream = 2;
    s.control.reservoirCount = 2;
    s.resName(1) = name16("NORTH LAKE");
    s.resName(2) = name16("SOUTH LAKE");
    // Reservoir 3 lies beyond reservoirCount and so gets no row in the left half of the table, but
    // storage right 6 belongs to it and prints its name in the right half.
    s.resName(3) = name16("WEST LAKE");
    s.reservoirContentPair(1, 1) = 50400.0;
    s.reservoirContentPair(1, 2) = 50500.0;
    s.reservoirChangeCfs(1) = 50.4f;
    s.reservoirAccrualCfs(2) = 100.0f;
    s.reservoirStoredTotal(2) = 202.4;
    s.reservoirEvapToDate(1) = 26.4f;
    // The bound comes from the profile because the legacy build has no seventh right. k + 0.5
    // gives each right a value of its own, so a STORED figure tells which right it belongs to: 5.5
    // can only be right 5.
    for (int k = 1; k <= p.storageRights; ++k) s.storageRightStored(k) = k + 0.5;
    // Indexed from 1 like dayTotal, with element 0 as filler. Elements 11, 12, 4, 15, 10 and 17
    // make up the TOTAL line from left to right, 13 and 14 the total of the rights, and 9 the
    // storage used on the year-to-date line.
    const double totals[18] = {0, 0, 0, 0, 25.2, 30, 0, 0, 0, 118.8, 211.4, 90200, 90250, 986624, 222.4, 100, 0, 52.6};
    for (int t = 1; t <= 17; ++t) s.dayTotal(t) = totals[t];
    // Also counted from 1. Element 5 is not on the year-to-date line itself: it is the 15.0 of the
    // early season fill, and it enters the averaging error together with element 4.
    const double ytd[6] = {0, 61.0, 117.3, 211.4, 14.0, 15.0};
    for (int t = 1; t <= 5; ++t) s.yearToDate(t) = ytd[t];
    s.control.diversionCount = 3;
    const char* names[3] = {"ALDER CANAL", "BIRCH DITCH", "CEDAR CANAL"};
    for (int i = 1; i <= 3; ++i) {
        s.divName(i) = name16(names[i - 1]);
        s.divReach(i) = 2 * i;
        s.divCfs(i) = 10.0f * i;
        // Gives 27.9, 55.8 and 83.7. The full table shows these with one decimal, while the
        // compact list holds whole numbers, so diversion 3 appears there as 84.
        s.divStorageUsedToDate(i) = 27.9f * i;
        s.divStorageRemaining(i) = -192.5f;
    }
    // Diversion 1 keeps its initial type, which counts as type 0, so the compact list becomes
    // diversions 1 and 3, and entry 2 is CEDAR CANAL rather than BIRCH DITCH.
    s.divType(2) = 1;
    s.divType(3) = -2;
    return s;
}

}  // namespace

// Pins the current layout line by line. The two halves of the upper table run independently:
// rights 5, 6 and 7 continue beside a blank left half, the TOTAL line and another blank, and
// rights 3 and 4 have no line of their own.
TEST(StorageSection, ReservoirTableSummaryAndFullDiversionTable) {
    State s = section(network::currentProfile);
    s.control.fullDiversionTable = 1;
    ReportStreams streams;
    writeStorageSection(s, streams);
    const std::vector<std::string> want = {
        "",
        "     RESERVOIR        PREV CONT CURR CONT CHNG CONT ACCR STOR TOTL STOR TOTL EV   PRIORITY  RESERVOIR            RIGHT      STORED  ",
        "                         (AF)      (AF)     (CFS)     (CFS)      (AF)     (AF)                                   (AF)        (AF)",
        "   1 NORTH LAKE         50400.0   50500.0      50.4       0.0       0.0    26.4       1   SOUTH LAKE           260624.0         1.5",
        "   2 SOUTH LAKE             0.0       0.0       0.0     100.0     202.4     0.0       2   SOUTH LAKE            11600.0         2.5",
        "                                                                                      5   NORTH LAKE              500.0         5.5",
        "     TOTAL              90200.0   90250.0      25.2     100.0     211.4    52.6       6   WEST LAKE       LTF   41351.0         6.5",
        "                                                                                      7   NORTH LAKE      LLTF      0.0         7.5",
        "                      CHANGE IN   STORAGE FERNCROFT     TOTAL    UNACCT                   TOTAL                986624.0       222.4",
        "                        CONTENT      USED    STORED    STORED    STORED               TOTAL EARLY SEASON FILL -                15.0",
        "",
        "   YEAR-TO-DATE AF         61.0     118.8     117.3     211.4      14.0               HALVERN DECREE -  60%     DASKE DECREE -   0%",
        "                                                                                      AVERAGING ERROR  -130247.3",
        "",
        "",
        "",
        "                                              DIVERSION    DATA -    JUN  3, 2011",
        "",
        "",
        "                                                CFS    CFS NATURAL  CFS STORAGE  AF STORAGE  AF STORAGE  AF STORAGE      AF",
        "          DIVERSION                REACH       DIVRTD    DIVERSION   DIVERSION   DIVERSION  USED TO DATE REMAINING  DIVRTD TO DATE",
        "",
        "       1  ALDER CANAL                 2        10.0         0.0         0.0         0.0        27.9      -192.5         0.0",
        "       2  BIRCH DITCH                 4        20.0         0.0         0.0         0.0        55.8      -192.5         0.0",
        "       3  CEDAR CANAL                 6        30.0         0.0         0.0         0.0        83.7      -192.5         0.0",
    };
    auto l = lines(streams.text(2));
    // Must stop the test on a mismatch, since the loop and the column checks below index l without
    // testing its length.
    ASSERT_EQ(l.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]) << "line " << i + 1;
    // The right half's columns: RIGHT at 108-119, STORED at 120-131; "LTF " and "LLTF" at 107-110.
    EXPECT_EQ(cols(l[3], 108, 119), "    260624.0");
    EXPECT_EQ(cols(l[6], 107, 110), "LTF ");
    EXPECT_EQ(cols(l[7], 107, 110), "LLTF");
    EXPECT_EQ(cols(l[7], 120, 131), "         7.5");

    // With no diversions the rows are one empty line.
    s.control.diversionCount = 0;
    // A second set of streams keeps the first section out of the text that is counted next.
    ReportStreams none;
    writeStorageSection(s, none);
    auto m = lines(none.text(2));
    // The full section has 25 lines; the three diversion rows go and one empty line takes their
    // place, which leaves 23.
    ASSERT_EQ(m.size(), want.size() - 2);
    EXPECT_EQ(m.back(), "");
}

TEST(StorageSection, CompactTableFillsThreeColumnsColumnByColumn) {
    struct Case {
        int n;
        std::vector<std::string> rows;  // entry numbers shown on each line
    } cases[] = {
        {7, {"1 4 7", "2 5", "3 6"}},
        {3, {"1 2 3"}},
        {1, {"1"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        State s = section(network::currentProfile);
        s.control.diversionCount = c.n;
        for (int i = 1; i <= c.n; ++i) {
            // Overrides the type 1 that the fixture gives diversion 2; otherwise that diversion
            // would be left out and the entry numbers would no longer match the names.
            s.divType(i) = 0;
            s.divName(i) = name16("DIV " + std::to_string(i));
        }
        ReportStreams streams;
        writeStorageSection(s, streams);
        auto l = lines(streams.text(2));
        // The compact table starts right after the averaging error line, so its lines are counted
        // from there.
        auto at = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.find("AVERAGING") != x.npos; });
        ASSERT_NE(at, l.end());
        std::vector<std::string> rest(at + 1, l.end());
        // The two heading lines are printed even for an empty list.
        ASSERT_EQ(rest.size(), 2 + c.rows.size()) << c.n;
        EXPECT_EQ(rest[0], "                       CFS  CFS   AF     AF                        CFS  CFS   AF     AF "
                           "                       CFS  CFS   AF     AF ");
        EXPECT_EQ(rest[1], "     DIVERSION        DIVN STOR  USED   RMNG     DIVERSION        DIVN STOR  USED   RMNG"
                           "     DIVERSION        DIVN STOR  USED   RMNG");
        for (std::size_t j = 0; j < c.rows.size(); ++j) {
            const std::string& row = rest[2 + j];
            std::string shown;
            // Each entry takes 44 columns, with its three-column number at 2, 46 or 90 and its
            // name four columns further on. An empty result means that the row has ended.
            for (int first : {2, 46, 90}) {
                std::string e = cols(row, first, first + 2);
                if (e.empty()) break;
                EXPECT_EQ(cols(row, first + 4, first + 19), name16("DIV " + std::to_string(std::stoi(e))));
                shown += (shown.empty() ? "" : " ") + std::to_string(std::stoi(e));
            }
            EXPECT_EQ(shown, c.rows[j]) << c.n;
            // A row ends with its last entry and is not padded for missing ones: "2 5" has one
            // blank, hence two entries and 88 characters.
            EXPECT_EQ(row.size(), 44u * (std::count(shown.begin(), shown.end(), ' ') + 1));
        }
    }
    EXPECT_EQ(compactRows(33), 11);
    EXPECT_EQ(compactRows(4), 2);
}

// The four values of an entry are, in order, the diverted flow, the storage flow, the storage used
// and the storage remaining. They do not all round alike: -2.5 becomes -2 as a storage flow but -3
// as storage remaining.
TEST(StorageSection, ShortListRoundsAndKeepsEntriesOfEarlierDays) {
    State s = section(network::currentProfile);
    s.divCfs(1) = 2.5f;
    s.divStorageCfs(1) = -2.5f;        // +0.5, toward zero: -2
    s.divStorageUsedToDate(1) = 7.49f;  // 7
    s.divStorageRemaining(1) = -2.5f;   // half away from zero: -3
    s.divStorageRemaining(3) = 8.5f;    // 9
    ASSERT_EQ(buildShortList(s), 2);
    EXPECT_EQ(s.shortListName(1), name16("ALDER CANAL"));
    EXPECT_EQ(s.shortListName(2), name16("CEDAR CANAL"));
    const int want[2][4] = {{3, -2, 7, -3}, {30, 0, 84, 9}};
    for (int e = 1; e <= 2; ++e)
        for (int q = 1; q <= 4; ++q) EXPECT_EQ(s.shortListValue(e, q), want[e - 1][q - 1]) << e << "," << q;
    // A shorter list later leaves entry 2 as it was.
    s.divType(3) = 1;
    ASSERT_EQ(buildShortList(s), 1);
    // Entries past the returned count are not cleared. This matters because averagingError reads
    // fixed entry numbers without looking at the count, so a value left from an earlier list still
    // enters the error.
    EXPECT_EQ(s.shortListValue(2, 3), 84);
}

TEST(StorageSection, AveragingErrorAsItsFormulaIsWritten) {
    // A = 222.4 + 15 + 14; B = (118.8 - U) + (117.3 - U) + 52.6; error = A - B - (90250 + 39960).
    State s = section(network::currentProfile);
    // U is 0 here because the compact list has not been built. A = 251.4 and B = 288.7, so A - B =
    // -37.3, and taking off 130210 gives -130247.3.
    EXPECT_FLOAT_EQ(averagingError(s), -130247.3f);
    s.shortListValue(7, 3) = 40;  // entries 7 and 8, also when an earlier day put them there
    s.shortListValue(8, 3) = 41;
    // U = 40 + 41 = 81 is subtracted twice within B, so the error rises by 162.
    EXPECT_FLOAT_EQ(averagingError(s), -130247.3f + 162.0f);
    // The legacy build takes entries 2 and 3.
    State old = section(network::legacyProfile);
    old.shortListValue(2, 3) = 37;
    old.shortListValue(3, 3) = 44;
    // Entry 7 is filled only to show that the legacy build ignores it; 37 + 44 is again 81, so the
    // same 162 is expected.
    old.shortListValue(7, 3) = 1000;
    EXPECT_FLOAT_EQ(averagingError(old), -130247.3f + 162.0f);
    // Each step rounded to single precision: A - B is a single before the last subtraction.
    State big = section(network::currentProfile);
    big.dayTotal(14) = 16777216.0;
    big.yearToDate(5) = 0.6;
    big.yearToDate(4) = 0.0;
    big.dayTotal(9) = 0.0;
    big.yearToDate(2) = 0.0;
    big.dayTotal(17) = 0.0;
    // Cancels the constant 39960, so the last subtraction takes away zero. From 16777216 (2 to the
    // power 24) upward, neighbouring single-precision numbers are 2 apart, which is why the 0.6 is
    // lost.
    big.dayTotal(12) = -39960.0;
    EXPECT_EQ(averagingError(big), 16777216.0f);  // 16777216.6 is held as 16777216
}

// The two step counters have scales of their own: step 3 means 100% for halvernSteps but 75% for
// daskeSteps, which reaches 100% at step 4.
TEST(StorageSection, DecreePercentages) {
    struct Case {
        int halvern, daske;
        const char* shown;
    } cases[] = {{2, 3, "HALVERN DECREE -  75%     DASKE DECREE -  75%"},
                 {1, 1, "HALVERN DECREE -  60%     DASKE DECREE -   0%"},
                 {3, 4, "HALVERN DECREE - 100%     DASKE DECREE - 100%"}};
    for (const Case& c : cases) {
        State s = section(network::currentProfile);
        s.halvernSteps = c.halvern;
        s.daskeSteps = c.daske;
        ReportStreams streams;
        writeStorageSection(s, streams);
        auto l = lines(streams.text(2));
        // l[11] is the year-to-date line of the current layout; the decree text fills its right
        // half, from column 87 on.
        EXPECT_EQ(cols(l[11], 87, 131), c.shown);
    }
}

TEST(StorageSection, LegacyLayouts) {
    State s = section(network::legacyProfile);
    s.control.fullDiversionTable = 1;
    ReportStreams streams;
    writeStorageSection(s, streams);
    auto l = lines(streams.text(2));
    const std::vector<std::string> want = {
        "",
        "     RESERVOIR        PREV CONT CURR CONT CHNG CONT ACCR STOR TOTL STOR TOTL EV   PRIORITY  RESERVOIR            RIGHT      STORED  ",
        "                         (AF)      (AF)     (CFS)     (CFS)      (AF)     (AF)                                   (AF)        (AF)",
        "",  // one more empty line after the header lines
        "   1 NORTH LAKE         50400.0   50500.0      50.4       0.0       0.0    26.4       1   SOUTH LAKE          260624.0         1.5",
        "   2 SOUTH LAKE             0.0       0.0       0.0     100.0     202.4     0.0       2   SOUTH LAKE           11600.0         2.5",
        "                                                                                      5   NORTH LAKE           36259.6         5.5",
        "     TOTAL              90200.0   90250.0      25.2     100.0     211.4    52.6       6   WEST LAKE            44004.0         6.5",
        "                      CHANGE IN   STORAGE FERNCROFT     TOTAL    UNACCT                   TOTAL               986624.0       222.4",
        "                        CONTENT      USED    STORED    STORED    STORED               TOTAL EARLY SEASON FILL -               15.0",
        "",
        "   YEAR-TO-DATE AF         61.0     118.8     117.3     211.4      14.0               HALVERN DECREE -  60%     DASKE DECREE -   0%",
        // U is entry 2 (CEDAR CANAL, 84 AF used) and entry 3 (never filled): 168 AF less in B.
        "                                                                                      AVERAGING ERROR  -130079.3",
        "",  // the averaging error is followed by an empty line
        "",
        "",
        "",
        "                                              DIVERSION    DATA -    JUN  3, 2011",
    };
    // At least, not exactly, this many lines: the comparison ends at the heading of the diversion
    // table, and the rows below it are not checked here.
    ASSERT_GE(l.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]) << "line " << i + 1;
    // RIGHT at 107-118 and STORED at 119-130; no line for a seventh right.
    EXPECT_EQ(cols(l[4], 107, 118), "    260624.0");
    EXPECT_EQ(cols(l[7], 119, 130), "         6.5");
    // The right half sits one column further left than in the current layout and carries no LTF
    // mark, so the line ends with STORED at column 130 instead of 131.
    EXPECT_EQ(l[7].size(), 130u);
    EXPECT_EQ(cols(l[9], 119, 130), "        15.0");
}
