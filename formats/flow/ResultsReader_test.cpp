// The results file read back: records by their fields, and the refusals of a damaged file, a
// file cut inside a day above all (the writer never leaves one, a kill can).
#include "formats/flow/ResultsReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace formats::flow {
namespace {

// One day of one diversion, one reservoir and one reach, written with the definitions.
std::string day(int key, bool legacy = false) {
    // The order is the one a day must have: D, R, F, then the system records 99999901M, 99999902M
    // and 99999903M. That makes six lines a day, and the indexes and line numbers in the tests
    // below count on it.
    std::string out;
    DiversionResult::append(out, 13190100, key, 12.3f, 0.0f, 0.1f, -125.0f, 4.0f);
    ReservoirResult::append(out, 13185500, key, 26.4f, 1.5f, 0.0f, 1000.0, 23456.7);
    ReachResult::append(out, 13185000, key, 114.0f, 115.0f, 101.0f, -0.5f, 18650315);
    SystemResult::append(out, SystemResult::storageRights1to5, key, 1.0, 2.0, 3.0, 4.0, 5.0);
    // The two builds differ in this record alone: the legacy one holds a single value (26
    // columns), the current one two (36 columns).
    if (legacy)
        SystemResult::append(out, SystemResult::storageRights6and7, key, 6.5);
    else
        SystemResult::append(out, SystemResult::storageRights6and7, key, 6.5, 7.0);
    SystemResult::append(out, SystemResult::yearTotals, key, 10.0, 20.0, 30.0, 40.0, 50.0);
    return out;
}

struct Read {
    std::vector<ResultRecord> records;
    std::vector<std::string> lines;  // the records' text stays alive here
    records::CollectingSink sink;
    int lastWholeDay = 0;
};

// Works in two passes: the text is first split into r.lines, and only then are the lines read. A
// record refers to its line's text, so r.lines must not grow once the first record is read, since
// growth would move the strings.
void readAll(const std::string& text, Read& r) {
    ResultsReader reader("FLOWAC.NAL", r.sink);
    std::size_t at = 0;
    int n = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without its line end still counts as a line. A text that does end in one
        // gives no extra empty line, because `at` then equals the size and the loop stops.
        if (end == std::string::npos) end = text.size();
        r.lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    r.records.reserve(r.lines.size());
    // Taken by reference: a copy local to the loop would leave the records referring to text
    // already gone.
    for (const std::string& l : r.lines) {
        ResultRecord rec;
        // The number counts from 1 and goes up for refused lines too, so a message names the line
        // of the file and not the position among the accepted records.
        if (reader.read(l, ++n, rec)) r.records.push_back(rec);
    }
    // Only here can the reader know that no more lines come, so a file that stops inside a day, or
    // holds nothing, is reported by this call and not by read().
    reader.finish();
    r.lastWholeDay = reader.lastWholeDay();
}

TEST(ResultsReader, RecordsByTheirFieldsInBothBuilds) {
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "current");
        Read r;
        readAll(day(2011153, legacy) + day(2011154, legacy), r);
        ASSERT_EQ(r.sink.problems().size(), 0u);
        // Two days of six records. The assertion stops the test here if any is missing, since the
        // lines below index into the vector.
        ASSERT_EQ(r.records.size(), 12u);
        EXPECT_EQ(r.lastWholeDay, 2011154);
        const DiversionResult d = r.records[0].diversion();
        EXPECT_EQ(d.divNumber, 13190100);
        EXPECT_EQ(d.dateKey, 2011153);
        EXPECT_EQ(d.divStorageRemaining, -125.0);
        // Values count from 0, so 3 is the fourth field of the record. The text comes back without
        // the blanks that fill its ten columns.
        EXPECT_EQ(r.records[0].valueText(3), "-125.0");
        EXPECT_EQ(r.records[1].reservoir().reservoirContent, 23456.7);
        EXPECT_EQ(r.records[2].reach().lastRightDate, 18650315);
        EXPECT_EQ(r.records[2].valueText(4), "18650315");
        const SystemResult m2 = r.records[4].system();
        EXPECT_EQ(m2.number, SystemResult::storageRights6and7);
        // The count of values tells the two forms of the record apart; value[1] is therefore not
        // looked at, as a legacy line has none.
        EXPECT_EQ(m2.values, legacy ? 1 : 2);
        EXPECT_EQ(m2.value[0], 6.5);
        EXPECT_EQ(r.records[5].system().value[4], 50.0);
    }
}

// A value too large for its field is written as asterisks: the record is read, the value marked.
TEST(ResultsReader, AValueOfAsterisksIsMarkedNotRefused) {
    std::string text;
    // With its one decimal the first value needs more than the ten columns of its field, so ten
    // asterisks are written in its place.
    DiversionResult::append(text, 13190100, 2011153, 999999999.0f, 0.0f, 0.1f, -125.0f, 4.0f);
    Read r;
    const std::string whole = day(2011153);
    // The day's own diversion line is cut off and the overflowing one stands in its place, which
    // keeps the day at six records in their proper order.
    readAll(text + whole.substr(whole.find('\n') + 1), r);
    ASSERT_EQ(r.sink.errorCount(), 0);
    ASSERT_EQ(r.records.size(), 6u);
    EXPECT_EQ(r.records[0].overflow, 1u);
    EXPECT_EQ(r.records[0].valueText(0), "**********");
    EXPECT_EQ(r.records[0].diversion().divStorageRemaining, -125.0);
    // Columns count from 1: sixteen for number, type and date, then ten a value, so value 2 starts
    // at 17 + 2 × 10 = 37.
    EXPECT_EQ(r.records[0].columns(2).first, 37);
}

// A file cut anywhere but after a day's 99999903M record ends inside a day: the reader says
// which, and names the last whole day; every record before the cut is still read.
TEST(ResultsReader, AFileCutInsideADayIsRefusedNamingItsLastWholeDay) {
    const std::string whole = day(2011153) + day(2011154);
    const std::size_t firstDay = day(2011153).size();
    // Tries each length from one character up to the one that lacks the last character of the last
    // record. A cut of size - 1 would lose only the final line end and leave the day whole; a cut
    // of 0 is the empty file, tested further down.
    for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        if (cut == firstDay || cut == firstDay - 1) continue;  // whole (the last line end may be missing)
        SCOPED_TRACE(cut);
        Read r;
        readAll(whole.substr(0, cut), r);
        // At least one, not exactly one: a cut in the middle of a line can also have that line
        // refused as a record. The message about the end of the file comes from finish(), hence
        // the last problem is the one examined.
        ASSERT_GE(r.sink.errorCount(), 1);
        const std::string& last = r.sink.problems().back().message;
        EXPECT_NE(last.find("ends inside"), std::string::npos) << last;
        EXPECT_NE(last.find(cut < firstDay ? "holds no whole day" : "last whole day is 2011153"), std::string::npos)
            << last;
        // 0 stands for no whole day at all.
        EXPECT_EQ(r.lastWholeDay, cut < firstDay ? 0 : 2011153);
    }
    // Cut after a whole line that is not the day's last.
    const std::string oneLine = whole.substr(firstDay, whole.find('\n', firstDay) + 1 - firstDay);
    Read r;
    readAll(day(2011153) + oneLine, r);
    // The seventh line is a complete record, so nothing but the end of the file is reported, with
    // that line's number.
    ASSERT_EQ(r.sink.errorCount(), 1);
    EXPECT_EQ(r.sink.problems()[0].message,
              "FLOWAC.NAL:7: the file ends inside the day 2011154 (its records stop before 99999903M: a run cut "
              "off while writing it?); its last whole day is 2011153");
}

TEST(ResultsReader, ALineThatIsNoRecordIsReportedAndReadingGoesOn) {
    struct Case {
        std::string line;
        std::string message;
    };
    // The column counts follow from the layout: a diversion takes 16 + 5 × 10 = 66, so one value
    // alone gives 26; 99999902M with two values takes 36, and a lone "7" in the eighth column of
    // its field ends at 34. The fifth value of a diversion stands in columns 57-66.
    const Case cases[] = {
        {"", "FLOWAC.NAL:7: an empty line is not a record of a results file"},
        {"13190100X2011153", "FLOWAC.NAL:7: record type \"X\" is not D, R, F or M"},
        {"13190100D2011153      12.3", "FLOWAC.NAL:7: the record is cut short: 26 columns of 66"},
        {"99999902M2011153       6.5       7", "FLOWAC.NAL:7: the record is cut short: 34 columns of 36"},
        {"13190100D2011153      12.3       0.0       0.1    -125.0       x.0", "FLOWAC.NAL:7: columns 57-66"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Read r;
        readAll(day(2011153) + c.line + "\n" + day(2011154), r);
        EXPECT_EQ(r.records.size(), 12u);
        ASSERT_EQ(r.sink.errorCount(), 1);
        // Only the start is compared, so a case may leave out the rest of a long message.
        EXPECT_EQ(r.sink.problems()[0].message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(r.sink.problems()[0].line, 7);
        EXPECT_EQ(r.lastWholeDay, 2011154);
    }
    Read empty;
    readAll("", empty);
    ASSERT_EQ(empty.sink.errorCount(), 1);
    EXPECT_EQ(empty.sink.problems()[0].message, "FLOWAC.NAL: holds no records");
}

// A day of two diversions, one reservoir and one reach, as lines.
std::vector<std::string> twoDiversionDay(int key) {
    std::string out;
    DiversionResult::append(out, 13190100, key, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    DiversionResult::append(out, 13190200, key, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Drops the first line of day(), its single diversion, as the two written above replace it.
    // The result is seven lines: indexes 0 and 1 D, 2 R, 3 F, 4 to 6 M.
    out += day(key).substr(day(key).find('\n') + 1);  // R, F and the three M records
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        // The line end stays on each line, so that the cases can move and copy whole lines; the
        // test takes it off before reading.
        lines.push_back(out.substr(at, end + 1 - at));
        at = end + 1;
    }
    return lines;
}

// Each day held against the run's lists, or against the first day: the first refusal's line and
// what was expected there.
TEST(ResultsReader, ADayOutOfShapeIsRefusedAtTheLineWhereAnotherRecordIsExpected) {
    const ResultsDay lists{{13190100, 13190200}, {13185500}, {13185000}};
    using Lines = std::vector<std::string>;
    // Three days give 21 lines in one vector: the first day at indexes 0 to 6, the second at 7 to
    // 13, the third at 14 to 20. Line numbers in the messages are one higher.
    auto days = [](std::initializer_list<int> keys) {
        Lines out;
        for (int k : keys)
            for (const std::string& l : twoDiversionDay(k)) out.push_back(l);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(Lines&)> change;
        bool withLists;
        int line;  // 0: accepted
        std::string expected;
    };
    const Case cases[] = {
        {"as written", [](Lines&) {}, true, 0, ""},
        {"as written, alone", [](Lines&) {}, false, 0, ""},
        {"a diversion dropped from the first day", [](Lines& l) { l.erase(l.begin() + 1); }, true, 2,
         "13190200D of 2011153"},
        {"the same, the file alone: the next day differs", [](Lines& l) { l.erase(l.begin() + 1); }, false, 8,
         "13185500R of 2011154"},
        {"two diversions swapped in the first day", [](Lines& l) { std::swap(l[0], l[1]); }, true, 1,
         "13190100D of 2011153"},
        {"the same, alone: the next day differs", [](Lines& l) { std::swap(l[0], l[1]); }, false, 8,
         "13190200D of 2011154"},
        {"a diversion repeated in the first day, alone", [](Lines& l) { l.insert(l.begin() + 1, l[0]); }, false, 2,
         "one record 13190100D a day"},
        {"a reach before the reservoir in the first day, alone", [](Lines& l) { std::swap(l[2], l[3]); }, false, 4,
         "a record of type F or after"},
        {"the system records swapped in the first day, alone", [](Lines& l) { std::swap(l[4], l[5]); }, false, 5,
         "99999901M"},
        {"a diversion not in the list", [](Lines& l) { l[8].replace(0, 8, "13190300"); }, true, 9,
         "13190200D of 2011154"},
        {"a record dated with the next day", [](Lines& l) { l[10].replace(9, 7, "2011155"); }, false, 11,
         "13185000F of 2011154"},
        {"a day repeated", [](Lines& l) {
             // Copied out first, because a vector may not insert a range of its own elements into
             // itself.
             const Lines second(l.begin() + 7, l.begin() + 14);
             l.insert(l.end(), second.begin(), second.end());
         },
         true, 22,
         "a day after 2011155"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, as the change edits the lines in place.
        Lines lines = days({2011153, 2011154, 2011155});
        c.change(lines);
        records::CollectingSink sink;
        ResultsReader reader = c.withLists ? ResultsReader("FLOWAC.NAL", sink, lists) : ResultsReader("FLOWAC.NAL", sink);
        ResultRecord rec;
        int n = 0;
        for (std::string& l : lines) {
            l.pop_back();
            reader.read(l, ++n, rec);
        }
        reader.finish();
        if (c.line == 0) {
            // The message is evaluated only when the check fails, so problems()[0] is not touched
            // on an empty list.
            EXPECT_EQ(sink.errorCount(), 0) << sink.problems()[0].message;
            continue;
        }
        // One fault in a day may lead to further refusals; only the first is held against the
        // case.
        ASSERT_GE(sink.errorCount(), 1);
        const records::Problem& p = sink.problems()[0];
        EXPECT_EQ(p.line, c.line) << p.message;
        EXPECT_EQ(p.expected, c.expected) << p.message;
        // rfind with position 0 tests whether the message starts with this text.
        EXPECT_EQ(p.message.rfind("FLOWAC.NAL:" + std::to_string(c.line) + ": found ", 0), 0u) << p.message;
    }
}

}  // namespace
}  // namespace formats::flow
