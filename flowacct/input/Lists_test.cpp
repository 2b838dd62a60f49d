// The diversion list and the rights: the halving search, storage-right slots, credit rights,
// the rights listing as the rights are read, the key diversions.
#include "flowacct/input/Lists.h"

#include "flowacct/output/ReadingLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flowacct/input/InputError.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/RightsFile.h"
#include "platform/Stop.h"
#include "records/Problems.h"
#include "records/Write.h"
#include "tests/TextLines.h"

namespace flowacct::input {
namespace {

using network::State;

using formats::flow::DiversionRecord;
using formats::flow::RightRecord;

using testtext::lines;

// One right as a test states it; rightsText sets the record's remaining fields to 0. With type and
// volume defaulted, a test that does not need them can stop after the diversion number.
struct Right {
    int year, month, day;
    double amount;
    int divNo;
    int type = 0;
    float volume = 0;
};

// Each line comes from RightRecord's own line(), so the text has the layout of the record, and
// element k of the list becomes right k + 1 of the file.
std::string rightsText(const std::vector<Right>& rights) {
    std::string t;
    for (const Right& r : rights)
        t += RightRecord{r.year, r.month, r.day, r.amount, r.divNo, 0, r.type, r.volume, 0, 0}.line();
    return t;
}

// Three diversions in two reaches.
State threeDiversions(const network::Profile& p = network::currentProfile) {
    State s(p);
    // The tests look at the report through streams.text(2), so it has to go to stream 2.
    s.reportStream = 2;
    s.control.reachCount = 2;
    s.reachName(1) = "REACH 1 ABOVE GAUGE     ";
    s.reachName(2) = "REACH 2 AT THE MILL     ";
    s.control.diversionCount = 3;
    const char* names[] = {"ALDER CANAL     ", "BIRCH DITCH     ", "CEDAR CANAL     "};
    for (int k = 1; k <= 3; ++k) {
        // 13190100, 13190200, 13190300: ascending, as findDiversion needs, with gaps from which a
        // test can take a number that is not listed.
        s.divNumber(k) = 13190000 + 100 * k;
        s.divReach(k) = k == 3 ? 2 : 1;
        s.divName(k) = names[k - 1];
    }
    return s;
}

// rightCount is set from the list, so the reader asks for exactly the records in the text. The
// sink is a RunStop, so a refusal leaves here as platform::Stop; s and streams belong to the
// caller, which can still check what was reported up to then.
void readRightsText(State& s, const std::vector<Right>& rights, ReportStreams& streams) {
    s.control.rightCount = static_cast<int>(rights.size());
    platform::InputFile rts = platform::InputFile::fromText("FLOWAC.RTS", rightsText(rights));
    RunStop sink(streams, s);
    output::ReadingLines told(streams, s, sink);
    readRights(s, rts, sink, told);
}

TEST(DiversionList, RecordsAndTheExtraRecord) {
    State s(network::currentProfile);
    s.control.reachCount = 4;
    s.control.diversionCount = 2;
    s.control.extraDiversionRecords = 1;
    std::string text = DiversionRecord{13190100, 1, 0, "ALDER CANAL"}.line() +
                       DiversionRecord{13190200, 4, -1, "BIRCH DITCH"}.line() +
                       DiversionRecord{99999999, 3, 0, "EXTRA"}.line() + "ANY TRAILING LINE\n";
    platform::InputFile dpl = platform::InputFile::fromText("FLOWAC.DPL", text);
    ReportStreams streams;
    RunStop sink(streams, s);
    readDiversionList(s, dpl, sink);
    EXPECT_EQ(s.divNumber(2), 13190200);
    EXPECT_EQ(s.divReach(2), 4);
    EXPECT_EQ(s.divType(2), -1);
    // The 11 characters of the name are padded with blanks to 16.
    EXPECT_EQ(s.divName(2), "BIRCH DITCH     ");
    EXPECT_EQ(dpl.lineNo(), 3);                  // the line after the extra record is not read
}

TEST(Rights, HalvingSearchFindsEveryDiversionOfAnAscendingList) {
    State s = threeDiversions();
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(findDiversion(s, s.divNumber(k)), k);
    // A number in a gap, one below the first and one above the last: each gives 0, which cannot be
    // mistaken for a position because the list counts from 1.
    EXPECT_EQ(findDiversion(s, 13190150), 0);
    EXPECT_EQ(findDiversion(s, 13190050), 0);
    EXPECT_EQ(findDiversion(s, 13190400), 0);
    // Out of order, the search misses diversion 1.
    std::swap(s.divNumber(1), s.divNumber(3));
    // The numbers now run downwards. 13190300 is above the middle one, so the search turns to the
    // upper half, where only 13190100 is left. The middle one is met first and is still found.
    EXPECT_EQ(findDiversion(s, 13190300), 0);
    EXPECT_EQ(findDiversion(s, 13190200), 2);
}

TEST(Rights, LinksSlotsAndTypes) {
    State s = threeDiversions();
    ReportStreams streams;
    readRightsText(s, {{1870, 1, 1, 1.0, 13190200, 3, 500.0f},
                       {1871, 2, 2, 2.5, 0, 0, 100.0f},         // diversion 0: undefined, no slot
                       {1872, 3, 3, 1.5, 13190250, 0, 50.0f},   // not in the list: undefined, no slot
                       {1873, 4, 4, 0.75, 13190200, -2, 0.0f},  // the last right gives the type
                       {1874, 5, 5, 4.0, 13190300, 0, 20.0f}},
                   streams);
    // Year, month and day become one number: 1870 * 10000 + 1 * 100 + 1 = 18700101.
    EXPECT_EQ(s.rightDate(1), 18700101);
    EXPECT_EQ(s.rightDiv(1), 2);
    // Slots go in file order to rights with both a volume and a listed diversion: right 1 takes
    // slot 1, rights 2 and 3 have no diversion, right 4 has no volume, so right 5 takes slot 2.
    EXPECT_EQ(s.rightVolumeSlot(1), 1);
    EXPECT_EQ(s.rightDiv(2), 0);
    EXPECT_EQ(s.rightVolumeSlot(2), 0);
    EXPECT_EQ(s.rightDiv(3), 0);
    EXPECT_EQ(s.rightVolumeSlot(3), 0);
    EXPECT_EQ(s.rightVolumeSlot(5), 2);
    // Right 1 gives this diversion type 3, then right 4 overwrites it with -2.
    EXPECT_EQ(s.divType(2), -2);
    EXPECT_EQ(s.divType(3), 0);
    EXPECT_EQ(streams.text(2), "");  // no listing asked for
}

TEST(Rights, FortyFirstVolumeRightIsRefused) {
    State s = threeDiversions();
    // The 41 rights are all alike: repeating a date, amount and diversion is accepted, and only
    // the number of volumes leads to the refusal.
    std::vector<Right> rights(41, Right{1900, 1, 1, 1.0, 13190100, 0, 10.0f});
    ReportStreams streams;
    try {
        readRightsText(s, rights, streams);
        // Reached only when no Stop was thrown, that is, when all 41 rights were accepted.
        FAIL() << "not refused";
    } catch (const platform::Stop& stop) {
        EXPECT_EQ(stop.status, 1);
        EXPECT_FALSE(stop.pause);
    }
    EXPECT_EQ(streams.text(2), " INPUT ERROR IN FLOWAC.RTS LINE 41: MORE THAN 40 RIGHTS WITH A VOLUME\n");
}

TEST(Rights, CreditRightsByAmountAsReadAndDiversion) {
    State s(network::currentProfile);
    s.control.reachCount = 1;
    s.control.diversionCount = 1;
    s.divNumber(1) = 13203760;
    s.divReach(1) = 1;
    // 3.7 with a point, and as the digits 3700 (three implied decimals).
    std::string text = "  1800 1 2          3.700  13203760\n"
                       "  1800 1 2           3700  13203760\n"
                       "  1800 1 2           1.03  13203760\n"
                       "  1800 1 3           1.03  13203760\n";  // another date: not a credit right
    s.control.rightCount = 4;
    platform::InputFile rts = platform::InputFile::fromText("FLOWAC.RTS", text);
    ReportStreams streams;
    RunStop sink(streams, s);
    output::ReadingLines told(streams, s, sink);
    readRights(s, rts, sink, told);
    EXPECT_EQ(s.creditRight(1), 2);  // a later match overwrites an earlier one
    // Record 4 has the amount and diversion of record 3 but another day; if the date did not
    // count, this would be 4.
    EXPECT_EQ(s.creditRight(7), 3);
    EXPECT_EQ(s.creditRight(2), 0);

    State legacy(network::legacyProfile);  // the legacy build knows no credit rights
    legacy.control = s.control;
    legacy.divNumber(1) = 13203760;
    legacy.divReach(1) = 1;
    // The first file has been read past its records, so the second State needs a file of its own
    // over the same text.
    platform::InputFile again = platform::InputFile::fromText("FLOWAC.RTS", text);
    readRights(legacy, again, sink, told);
    EXPECT_EQ(legacy.creditRight(1), 0);
    EXPECT_EQ(legacy.creditRight(7), 0);
}

const std::string rightsHeading =
    "           ORDER PARTY OR CANAL            DATE          CFS          REACH";

TEST(RightsListing, SeventySixRightsTakeTwoPages) {
    State s = threeDiversions();
    s.control.rightsListing = 1;
    std::vector<Right> rights;
    rights.push_back({1800, 1, 2, 3.7, 0});  // undefined
    for (int i = 2; i <= 76; ++i) rights.push_back({1870, 2, 14, 0.35, 13190300});
    ReportStreams streams;
    readRightsText(s, rights, streams);
    std::vector<std::string> l = lines(streams.text(2));
    // Five heading lines and 75 rights fill a page: right 75 is at l[79], the second heading at
    // l[80] to l[84] and right 76 at l[85].
    ASSERT_EQ(l.size(), 5u + 75u + 5u + 1u);
    const std::vector<std::string> heading = {"1", "", "", rightsHeading, ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l[i], heading[i]);
        EXPECT_EQ(l[80 + i], heading[i]);
    }
    // Diversion number 0 leaves the name blank and puts UNDEFINED where the reach name would be.
    EXPECT_EQ(l[5], "             1                          JAN  2,1800      3.700    UNDEFINED");
    // The reach name is reached through the diversion: the right belongs to diversion 3, and that
    // lies in reach 2.
    EXPECT_EQ(l[6], "             2   CEDAR CANAL            FEB 14,1870      0.350    REACH 2 AT THE MILL     ");
    EXPECT_EQ(l[79].substr(0, 14), "            75");
    EXPECT_EQ(l[85].substr(0, 14), "            76");
}

TEST(RightsListing, MonthOutsideTheYearIsRefusedWhileListing) {
    State s = threeDiversions();
    s.control.rightsListing = 1;
    ReportStreams streams;
    EXPECT_THROW(readRightsText(s, {{1880, 5, 1, 3.0, 13190100}, {1881, 13, 1, 1.0, 13190100}}, streams),
                 platform::Stop);
    std::vector<std::string> l = lines(streams.text(2));
    // The refusal is written after anything already listed, so it is the last line.
    EXPECT_EQ(l.back(), " INPUT ERROR IN FLOWAC.RTS LINE 2: PRIORITY MONTH IS 13, ALLOWED 1 TO 12");

    State quiet = threeDiversions();  // without the listing the month is not used
    ReportStreams none;
    readRightsText(quiet, {{1881, 13, 1, 1.0, 13190100}}, none);
    // The month goes into the date as it stands: 18810000 + 1300 + 1.
    EXPECT_EQ(quiet.rightDate(1), 18811301);
}

TEST(KeyDiversions, PositionsAndNumbersNotFound) {
    State s = threeDiversions();
    // The list is no longer ascending, but in the middle of three entries this number is still
    // found by halving.
    s.divNumber(2) = 13205641;  // key diversion 2
    s.control.keyDiversionCount = 3;
    ReportStreams streams;
    records::CollectingSink noted;
    output::ReadingLines told(streams, s, noted);
    resolveKeyDiversions(s, told);
    // The list has 3 diversions, so the empty position is 3 + 1 = 4; both missing numbers share
    // it.
    EXPECT_EQ(s.keyDiversion(1), 4);  // 13205640 is not there: the empty position after the list
    EXPECT_EQ(s.keyDiversion(2), 2);
    EXPECT_EQ(s.keyDiversion(3), 4);
    EXPECT_EQ(s.keyDiversion(4), 13206092);  // beyond the count: unchanged
    EXPECT_EQ(streams.text(2), " NO DIVERSION NUMBER FOUND FOR  13205640\n NO DIVERSION NUMBER FOUND FOR  13206090\n");
    // Each number not found is a warning of its kind, with the number (a checker lists them).
    ASSERT_EQ(noted.problems().size(), 2u);
    const int missing[] = {13205640, 13206090};
    for (int k = 0; k < 2; ++k) {
        const records::Problem& p = noted.problems()[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.kind, records::Problem::Kind::keyNotFound);
        EXPECT_EQ(p.severity, records::Problem::Severity::Warning);
        EXPECT_EQ(p.key, missing[k]);
        EXPECT_EQ(p.repair, records::Problem::Repair::none);  // not a repair: the run summary does not count it
    }
}

}  // namespace
}  // namespace flowacct::input
