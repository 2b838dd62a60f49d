// Layouts written in the files' notation: parsing, output and input of whole records.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "formats/flow/ControlFile.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/RightsFile.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

using records::Layout;
using records::Record;
using records::format;

// A constexpr layout is parsed while compiling, so a broken notation or a wrong count stops the
// build, not the test run. Repeats count one field per repetition (6A4 gives 6, 9F9.0 gives 9),
// while 2X and 1X hold no value and add nothing to the count.
TEST(Layout, ReadsTheNotationAndCountsItsFields) {
    constexpr Layout row{"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11"};
    static_assert(row.fieldCount() == 1 + 6 + 1 + 1 + 1 + 9 + 1);
    // The group repeats its one F field three times, the quoted text adds no field, and the slash
    // starts the second line. The $ may follow the last item without a comma.
    constexpr Layout grouped{"I8, 3(F10.1, 2X), 'END'/ 16I5 $"};
    static_assert(grouped.fieldCount() == 1 + 3 + 16);
    static_assert(grouped.lineCount() == 2);
    static_assert(grouped.noAdvance());
    constexpr Layout fill{"1X,'ENTER LATE SEASON FILL FOR  ',A18,' = ',$"};  // a comma before the $
    static_assert(fill.noAdvance() && fill.fieldCount() == 1);
    // Built at run time, so that the refusal can be caught as an exception: a trailing comma, an
    // empty item, an F without its decimals and a group left open.
    EXPECT_THROW(Layout("I5,"), std::invalid_argument);
    EXPECT_THROW(Layout("I5,,F7.0"), std::invalid_argument);
    EXPECT_THROW(Layout("F7"), std::invalid_argument);
    EXPECT_THROW(Layout("3(I5"), std::invalid_argument);
}

TEST(Write, ReportRowReadsLikeItsLayout) {
    // One text argument fills the whole run of 6A4: the 19 characters of the name are padded to 24
    // columns, and the next argument goes to A1. The array likewise supplies nine fields in turn.
    constexpr Layout reachRow{"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11"};
    float flows[9] = {114.f, 115.f, 14.f, 0.f, 101.f, 0.f, 100.f, 0.f, 114.4f};
    std::string line = format(reachRow, 1, "REACH 1 ABOVE GAUGE", " ", "JUN", 3, flows, 19100704);
    EXPECT_EQ(line,
              "   1  REACH 1 ABOVE GAUGE        JUN  3     114.     115.      14.       0.     101.       0.     100.       0.     114.   19100704\n");
}

TEST(Write, FieldRulesOfTheText) {
    // Ties in the binary value go to the even digit: 2.25 gives 2.2, 0.5 gives 0. and 1.5 gives
    // 2., while 2.35 is stored slightly above the tie and gives 2.4. The minus sign stays even
    // when the digits round to zero. The zero before the point is dropped when the width has no
    // room for it, as in -.5 for F3.1; a value that still does not fit fills the field with stars.
    struct Case {
        const char* layout;
        double value;
        const char* out;
    } cases[] = {
        {"F9.0", 1234.4, "    1234.\n"},   {"F9.0", -0.3, "      -0.\n"}, {"F3.1", -0.5, "-.5\n"},
        {"F4.1", -0.5, "-0.5\n"},          {"F5.1", 2.25, "  2.2\n"},    {"F5.1", 2.35, "  2.4\n"},
        {"F4.0", 0.5, "  0.\n"},           {"F4.0", 1.5, "  2.\n"},      {"F3.1", 123.0, "***\n"},
        {"F6.2", -0.0, " -0.00\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(Layout(c.layout), c.value), c.out) << c.layout << " " << c.value;
    EXPECT_EQ(format(Layout("I3"), 1234), "***\n");
    // A text shorter than its single field is set to the right; a longer one loses its end.
    EXPECT_EQ(format(Layout("A3"), "AB"), " AB\n");
    EXPECT_EQ(format(Layout("A3"), "ABCD"), "ABC\n");
    // Output stops at the first field without a value, but the text standing before that field is
    // still written.
    EXPECT_EQ(format(Layout("'X=',I3,' Y=',I3"), 5), "X=  5 Y=\n");
    // Values left over when the layout is used up start a new line and go through the layout
    // again.
    EXPECT_EQ(format(Layout("3I2"), std::vector<int>{1, 2, 3, 4}), " 1 2 3\n 4\n");
    EXPECT_EQ(format(Layout("'PROMPT: '$")), "PROMPT: ");
    constexpr Layout wrongDate{R"("1 FLOW STATION NUMBER",I10,"WRONG DATE FOR DAY",I10)"};
    EXPECT_EQ(format(wrongDate, 13185000, 2012075), "1 FLOW STATION NUMBER  13185000WRONG DATE FOR DAY   2012075\n");
    // Either kind of quote can enclose a text, and the other kind is then an ordinary character in
    // it.
    EXPECT_EQ(format(Layout(R"("IT'S",1X,'"A"')")), "IT'S \"A\"\n");
}

TEST(Write, ValuesOfEveryKindAnArgumentCanBe) {
    constexpr Layout row{"I3, 1X, A1, I4, I3, 2F6.1, 1X, 2A3"};
    const char mark = '*';
    const std::size_t count = 12;
    const unsigned short day = 5;
    const std::string name = "ABCDE";  // one text fills the run of 2A3
    // The five letters are split over 2A3 as ABC and DE, the second part filled up with a blank on
    // its right, unlike a short text in a single A3. 1.25 is an exact tie and gives 1.2; the float
    // nearest -0.05 lies just beyond the tie and gives -0.1.
    EXPECT_EQ(format(row, count, mark, std::int64_t{2012}, day, std::array<float, 2>{1.25f, -0.05f}, name),
              " 12 *2012  5   1.2  -0.1 ABCDE \n");
    // a value of the wrong kind for its field is a fault of the caller
    EXPECT_THROW(format(Layout("F6.1"), 3), std::logic_error);
    EXPECT_THROW(format(Layout("I3"), 3.0f), std::logic_error);
    // values beyond a layout whose repeated part holds no field
    EXPECT_THROW(format(Layout("I2, 2('X')"), 1, 2), std::logic_error);
    EXPECT_THROW(format(Layout("'TOTAL'"), 1), std::logic_error);
}

TEST(Read, FieldsOfALine) {
    constexpr const Layout& flow = formats::flow::FlowRecord::layout;
    // The flow takes columns 17-23, where this line ends once CR and LF are removed, so the next
    // flow finds no characters and reads as 0.
    Record r = Record::read(flow, "13185000 2011154  114.5\r\n");  // given with its line end
    EXPECT_EQ(r.i(0), 13185000);
    EXPECT_EQ(r.a(1), " ");
    EXPECT_EQ(r.i(2), 2011);
    EXPECT_EQ(r.i(3), 154);
    EXPECT_EQ(r.f(4), 114.5f);
    EXPECT_EQ(r.f(5), 0.f);  // short record padded with blanks
    constexpr Layout amount{"F10.3"};
    // Without a point in the text the layout's decimals apply, 3700 / 1000 = 3.7; a point in the
    // text overrides them, as the next line shows.
    EXPECT_EQ(Record::read(amount, "      3700").d(0), 3.7);
    EXPECT_EQ(Record::read(amount, "     3.700").d(0), 3.7);
    // Implied decimals and exponent add up: 15 with one decimal is 1.5, times 100 is 150.
    EXPECT_EQ(Record::read(Layout("F10.1"), "     15E2").f(0), 150.f);
    // Blanks between digits are dropped, not read as zeros: 123 with one decimal is 12.3.
    EXPECT_EQ(Record::read(Layout("F10.1"), " 1 2 3").f(0), 12.3f);
    EXPECT_EQ(Record::read(Layout("F10.1"), "  -1.5D3").f(0), -1500.f);
}

TEST(Read, UnreadableFieldNamesFileLineColumnsAndText) {
    constexpr const Layout& right = formats::flow::RightRecord::layout;
    try {
        // The fourth field holds a letter O in place of a zero. The error must carry the given
        // file and line, and quote the field with its leading blanks so that the text matches
        // columns 16-25.
        Record::read(right, "  1910 7 4          1O0.0  13190100", {"FLOWAC.RTS", 4});
        FAIL() << "no error";
    } catch (const records::ReadError& e) {
        EXPECT_STREQ(e.what(), "FLOWAC.RTS:4: columns 16-25: \"     1O0.0\" is not a number (field F10.3)");
        EXPECT_EQ(e.firstColumn(), 16);
        EXPECT_EQ(e.lastColumn(), 25);
    }
    // These cover a sign or point without digits, an exponent without its letter, an unknown
    // exponent letter, the words that C's strtod would accept, and an exponent letter without
    // digits.
    for (const char* bad : {"+", ".", "1.5+3", "1Q3", "INF", "NAN", "1E"})
        EXPECT_THROW(Record::read(Layout("F7.0"), bad), records::ReadError) << bad;
    EXPECT_THROW(Record::read(Layout("I5"), "  1.0"), records::ReadError);
}

TEST(Layout, FirstFieldsReadsOnlyTheColumnsOfThoseFields) {
    // A daily record of nine flows of which a reader takes the first: the columns of the
    // other eight are never converted, whatever they hold.
    constexpr const Layout& whole = formats::flow::FlowRecord::layout;
    constexpr Layout first = whole.firstFields(5);
    static_assert(first.fieldCount() == 5 && first.lastColumn() == 23);
    // Asking for more fields than there are gives the whole layout's count instead of failing.
    static_assert(whole.firstFields(99).fieldCount() == whole.fieldCount());
    constexpr Layout grouped{"I5, 'A', 2(I3, 2X), F7.2"};
    // The cut may fall inside a repeated group: I5 ends at column 5, the text takes column 6 and
    // the first I3 ends at 9. The 2X after it is left out.
    static_assert(grouped.firstFields(2).fieldCount() == 2 && grouped.firstFields(2).lastColumn() == 9);
    const std::string line = "13185000 2011150    100  xx.x!  garbage";
    const Record r = Record::read(first, line);
    ASSERT_EQ(r.count(), 5);
    EXPECT_EQ(r.i(0), 13185000);
    EXPECT_EQ(r.i(2), 2011);
    EXPECT_EQ(r.i(3), 150);
    EXPECT_EQ(r.f(4), 100.0f);
    // The same line fails under the whole layout, which shows that the shortened one is what kept
    // the bad columns from being converted.
    EXPECT_THROW(Record::read(whole, line), records::ReadError);
}

TEST(Layout, ColumnsOfAFieldCountSkipsRepeatsAndLines) {
    constexpr const Layout& right = formats::flow::RightRecord::layout;
    // Fields are numbered from 0 but columns from 1, so a first column of 0, as field 10 gives
    // below, cannot be mistaken for a real place.
    static_assert(right.columnsOf(0).first == 1 && right.columnsOf(0).last == 6);
    static_assert(right.columnsOf(3).first == 16 && right.columnsOf(3).last == 25);
    static_assert(right.columnsOf(6).first == 41 && right.columnsOf(6).last == 45);
    static_assert(right.columnsOf(9).first == 57 && right.columnsOf(9).last == 61);
    static_assert(right.columnsOf(10).first == 0);
    constexpr const Layout& twoLines = formats::flow::RunControlRecord::layout;
    // Lines count from 0 here. Field 15 ends the first line at column 80, and field 16 starts
    // again at column 1 of the next, because columns restart after a slash.
    static_assert(twoLines.columnsOf(15).last == 80 && twoLines.columnsOf(15).line == 0);
    static_assert(twoLines.columnsOf(16).first == 1 && twoLines.columnsOf(18).last == 15 &&
                  twoLines.columnsOf(18).line == 1);
}
