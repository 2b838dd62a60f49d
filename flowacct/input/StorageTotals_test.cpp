// The season files and the carried-over files: what each sets, their wrong-day stops, a
// FLOWAC.ALD with gaps, an empty file, FLOWAC.ALM without its third record, the legacy build's
// shorter second system record.
#include "flowacct/input/StorageTotals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/flow/CanalTotals.h"
#include "platform/Stop.h"

namespace flowacct::input {
namespace {

using network::State;
using platform::InputFile;

// Three diversions, two reservoirs, day 4 = 2011153.
State threeDiversions(const network::Profile& p = network::currentProfile) {
    State s(p);
    // The tests look for messages on stream 2, so an empty text(2) afterwards means nothing was
    // reported.
    s.reportStream = 2;
    s.control.diversionCount = 3;
    s.control.reservoirCount = 2;
    s.control.storageRightCount = p.storageRights;
    // Gives 13190100, 13190200 and 13190300, the numbers the FLOWAC.ALD records below are matched
    // against.
    for (int k = 1; k <= 3; ++k) s.divNumber(k) = 13190000 + 100 * k;
    // Year times 1000 plus day of year. Carried records are checked against the key of day 4, so
    // the dates in the record texts must change with this value.
    s.dateKey(4) = 2011153;
    return s;
}

InputFile text(const char* name, const std::string& t) { return InputFile::fromText(name, t); }

// One text serves both builds: record 1 fills storage rights 1 to 5, record 2 goes on with 6 and
// 7, and record 3 holds the five year-to-date totals. The legacy build takes just the first value
// of record 2.
const std::string alm = "99999901M2011153  260624.0   11600.0  449530.0  223019.0     500.0\n"
                        "99999902M2011153   41351.0       1.5\n"
                        "99999903M2011153      10.0      20.0      30.0      40.0      50.0\n";

TEST(SeasonTotals, FlosysGroupsAndFlocanOverSeveralLines) {
    State s = threeDiversions();
    s.control.diversionCount = 20;
    s.readSystemTotals = true;
    s.readCanalTotals = true;
    InputFile flosys = text("FLOSYS.IND",
                            "     12345     -20.5\n"  // no point: one implied decimal
                            "       1.0       2.0       3.0       4.0       5.0\n"
                            "      10.0      20.0      30.0      40.0      50.0      60.0      70.0\n");
    std::vector<double> remaining;
    // The values run from 100 to 2000 and all differ, so one lost or doubled at a line break would
    // show in diversion 20.
    for (int k = 1; k <= 20; ++k) remaining.push_back(100.0 * k);
    InputFile flocan = text("FLOCAN.IND", formats::flow::CanalTotalsLine::lines<double>(remaining));
    ReportStreams streams;
    readSeasonTotals(s, flosys, flocan, streams);
    EXPECT_EQ(s.reservoirEvapToDate(1), 1234.5f);
    EXPECT_EQ(s.reservoirEvapToDate(2), -20.5f);
    EXPECT_EQ(s.yearToDate(5), 5.0);
    EXPECT_EQ(s.storageRightStored(7), 70.0);
    EXPECT_EQ(s.divStorageRemaining(20), 2000.0f);
    // FLOCAN.IND gives only what remains; the used total keeps its zero.
    EXPECT_EQ(s.divStorageUsedToDate(20), 0.0f);
    EXPECT_EQ(flocan.lineNo(), 3);  // 8, 8 and 4 values
}

// Records are matched by diversion number, not by position: with 13190200 absent, the second
// record must land in diversion 3 and diversion 2 must stay at zero.
TEST(CarriedTotals, DiversionRecordsInListOrderWithAGap) {
    State s = threeDiversions();
    InputFile ald = text("FLOWAC.ALD", "13190100 2011153     100.0     900.0       0.0\n"
                                       "13190300 2011153     300.0     700.0   *******\n");  // the third value is not read
    InputFile alr = text("FLOWAC.ALR", "13190000R2011153      11.5\n13194000R2011153      22.5\n");
    InputFile almFile = text("FLOWAC.ALM", alm);
    ReportStreams streams;
    readCarriedTotals(s, ald, alr, almFile, streams);
    EXPECT_EQ(s.divStorageUsedToDate(1), 100.0f);
    EXPECT_EQ(s.divStorageRemaining(1), 900.0f);
    EXPECT_EQ(s.divStorageUsedToDate(2), 0.0f);
    EXPECT_EQ(s.divStorageRemaining(2), 0.0f);
    EXPECT_EQ(s.divStorageUsedToDate(3), 300.0f);
    EXPECT_EQ(s.reservoirEvapToDate(2), 22.5f);
    EXPECT_EQ(s.storageRightStored(3), 449530.0);
    EXPECT_EQ(s.storageRightStored(7), 1.5);
    EXPECT_EQ(s.yearToDate(5), 50.0);
    EXPECT_EQ(streams.text(2), "");
}

// A file with no record at all is accepted, even FLOWAC.ALM; the refusal in the Stops test is for
// a system file that has one or two records but not the third.
TEST(CarriedTotals, EmptyFilesLeaveEveryTotalAtZero) {
    State s = threeDiversions();
    InputFile ald = text("FLOWAC.ALD", ""), alr = text("FLOWAC.ALR", ""), almFile = text("FLOWAC.ALM", "");
    ReportStreams streams;
    readCarriedTotals(s, ald, alr, almFile, streams);
    EXPECT_EQ(s.divStorageRemaining(1), 0.0f);
    EXPECT_EQ(s.storageRightStored(1), 0.0);
    EXPECT_EQ(streams.text(2), "");
}

TEST(CarriedTotals, LegacySecondSystemRecordCarriesOneValue) {
    State s = threeDiversions(network::legacyProfile);
    InputFile ald = text("FLOWAC.ALD", ""), alr = text("FLOWAC.ALR", ""), almFile = text("FLOWAC.ALM", alm);
    ReportStreams streams;
    readCarriedTotals(s, ald, alr, almFile, streams);
    EXPECT_EQ(s.storageRightStored(6), 41351.0);
    // The text does hold 1.5 here, but the legacy profile leaves it unread; the year-to-date
    // record is still found on the next line.
    EXPECT_EQ(s.storageRightStored(7), 0.0);
    EXPECT_EQ(s.yearToDate(1), 10.0);
}

TEST(CarriedTotals, WhatTheAnswersLeaveUnread) {
    // New diversion totals asked for: FLOWAC.ALD and FLOWAC.ALR are not read (a misdated record
    // there does not matter); new system totals: FLOWAC.ALM is not read.
    State s = threeDiversions();
    s.readCanalTotals = true;
    s.readSystemTotals = true;
    InputFile ald = text("FLOWAC.ALD", "13190100 1999001       1.0       1.0\n");
    InputFile alr = text("FLOWAC.ALR", "13190000R1999001       1.0\n");
    // The old date alone would not give a reading away, since the date of the first system record
    // is not checked. Holding a single record would, as such a file is refused.
    InputFile almFile = text("FLOWAC.ALM", "99999901M1999001       1.0\n");
    ReportStreams streams;
    readCarriedTotals(s, ald, alr, almFile, streams);
    EXPECT_EQ(s.divStorageUsedToDate(1), 0.0f);
    EXPECT_EQ(s.reservoirEvapToDate(1), 0.0f);
    EXPECT_EQ(s.storageRightStored(1), 0.0);
}

// The wrong-day stops (no pause) and the refusal of a system file without its third record.
TEST(CarriedTotals, Stops) {
    // Each case spoils one file. The files before it hold good records so that reading gets that
    // far, and those after it can stay empty because the stop comes first.
    struct Case {
        const char* what;
        std::string ald, alr, alm, message;
    };
    const std::string goodAld = "13190100 2011153       1.0       1.0\n";
    const std::string goodAlr = "13190000R2011153       1.0\n13194000R2011153       1.0\n";
    // One day off is enough for a stop: 2011152 against 2011153. In the third case records 1 and 2
    // carry 1999001 and are passed, so the message names 99999903.
    const Case cases[] = {
        {"diversion record of another day", "13190100 2011152       1.0       1.0\n", "", "",
         "1RESERVOIR STORAGE VALUES FOR DIVERSION  13190100 WRONG DAY\n"},
        {"second reservoir record of another day", goodAld, "13190000R2011153       1.0\n13194000R2011152       1.0\n",
         "", "1RESERVOIR STORAGE AND EVAPORATION VALUES FOR RESERVOIR  13194000 WR0NG DAY\n"},
        {"third system record of another day (the first two are not checked)", goodAld, goodAlr,
         "99999901M1999001\n99999902M1999001\n99999903M2011152\n", "1MISC DATA NUMBER,  99999903 WRONG DAY\n"},
        {"system file of one record", goodAld, goodAlr, "99999901M2011153\n",
         " INPUT ERROR IN FLOWAC.ALM: THE FILE HOLDS 1 RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING\n"},
        {"system file of two records", goodAld, goodAlr, "99999901M2011153\n99999902M2011153\n",
         " INPUT ERROR IN FLOWAC.ALM: THE FILE HOLDS 2 RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING\n"},
    };
    for (const Case& c : cases) {
        State s = threeDiversions();
        InputFile ald = text("FLOWAC.ALD", c.ald), alr = text("FLOWAC.ALR", c.alr), almFile = text("FLOWAC.ALM", c.alm);
        ReportStreams streams;
        try {
            readCarriedTotals(s, ald, alr, almFile, streams);
            // Records the miss without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const platform::Stop& stop) {
            EXPECT_EQ(stop.status, 1) << c.what;
            EXPECT_FALSE(stop.pause) << c.what;
        }
        // The message must already be in the report stream when the stop is thrown, so it is
        // looked for there and not in the exception.
        EXPECT_EQ(streams.text(2), c.message) << c.what;
    }
}

// A collecting sink hears of every problem of the files and the reading goes on: an unreadable
// record is passed over for the next, a misdated one still gives its values.
TEST(CarriedTotals, ACollectingSinkHearsOfEveryProblem) {
    State s = threeDiversions();
    InputFile ald = text("FLOWAC.ALD", "13190100 2011152     100.0     900.0\n"
                                       "131902x0 2011153       1.0       1.0\n"
                                       "13190300 2011153     300.0     700.0\n");
    InputFile alr = text("FLOWAC.ALR", "13190000R2011153      11.5\n13194000R2011150      22.5\n");
    InputFile almFile = text("FLOWAC.ALM", "99999901M2011153\n99999902M2011153\n");
    // Takes the place of the report streams: with those the first problem ends the run, while this
    // sink keeps each problem and lets the reading go on.
    records::CollectingSink sink;
    readCarriedTotals(s, ald, alr, almFile, sink);
    std::vector<std::string> messages;
    for (const records::Problem& p : sink.problems()) messages.push_back(p.file + ":" + std::to_string(p.line) + p.message);
    const std::vector<std::string> want = {
        "FLOWAC.ALD:11RESERVOIR STORAGE VALUES FOR DIVERSION  13190100 WRONG DAY\n",
        "FLOWAC.ALD:2 ERROR READING FLOWAC.ALD LINE 2 COLUMNS 1-8: \"131902x0\" IS NOT A VALID I8 FIELD",
        "FLOWAC.ALR:21RESERVOIR STORAGE AND EVAPORATION VALUES FOR RESERVOIR  13194000 WR0NG DAY\n",
        "FLOWAC.ALM:0 INPUT ERROR IN FLOWAC.ALM: THE FILE HOLDS 2 RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING",
    };
    EXPECT_EQ(messages, want);
    EXPECT_EQ(s.divStorageRemaining(1), 900.0f);
    EXPECT_EQ(s.divStorageRemaining(3), 700.0f);
    EXPECT_EQ(s.reservoirEvapToDate(2), 22.5f);
    EXPECT_EQ(sink.problems()[0].found, "2011152");
    EXPECT_EQ(sink.problems()[0].expected, "2011153");
    // The kinds and their data: the record's number and both dates, the records the file holds.
    using Kind = records::Problem::Kind;
    const records::Problem& ald1 = sink.problems()[0];
    const records::Problem& alr2 = sink.problems()[2];
    // Hides the file-level text of the same name for the rest of this test. The indexes follow the
    // reading order: two problems from FLOWAC.ALD, then one from each of the other files.
    const records::Problem& alm = sink.problems()[3];
    EXPECT_EQ(ald1.kind, Kind::wrongCarriedDate);
    EXPECT_EQ(ald1.key, 13190100);
    EXPECT_EQ(ald1.dateFound, 2011152);
    EXPECT_EQ(ald1.dateExpected, 2011153);
    EXPECT_EQ(sink.problems()[1].kind, Kind::unreadableField);
    EXPECT_EQ(alr2.kind, Kind::wrongCarriedDate);
    EXPECT_EQ(alr2.key, 13194000);
    EXPECT_EQ(alr2.dateFound, 2011150);
    EXPECT_EQ(alm.kind, Kind::fileEndsEarly);
    EXPECT_EQ(alm.count, 2);
    EXPECT_EQ(alm.expectedCount, 3);
}

TEST(CarriedTotals, PeriodShorterThanFourDaysHasNoDateForDay4) {
    State s = threeDiversions();
    // A key of 0 matches no record date, so even 2011153, which is good in the other tests, stops
    // the run.
    s.dateKey(4) = 0;
    InputFile ald = text("FLOWAC.ALD", "13190100 2011153       1.0       1.0\n"), alr = text("FLOWAC.ALR", ""),
              almFile = text("FLOWAC.ALM", "");
    ReportStreams streams;
    EXPECT_THROW(readCarriedTotals(s, ald, alr, almFile, streams), platform::Stop);
}

}  // namespace
}  // namespace flowacct::input
