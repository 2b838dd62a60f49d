// The lines of the six storage tables and of CARRYOUT, each layout as the report holds it.
// Column 1 of a report line is its page-control character ("1" starts a page).
#include "storage/Tables.h"

#include "formats/storal/Carryout.h"
#include "records/Write.h"
#include "storage/Allocation.h"

namespace storage {

namespace {

using records::format;
using records::Layout;

// 102X skips columns 1 to 102, so the nine characters of dateField start in column 103.
constexpr Layout dateAt103{"102X,A9"};
constexpr Layout dateAt121{"120X,A9"};

constexpr Layout t1Title{"40X,'TABLE',I3,'. ',I4,' ULMAR RIVER STORED WATER BY RESERVOIR'"};
constexpr Layout t1Units{"55X,' (ACRE-FEET)'"};
constexpr Layout t1Headings{"32X,'RESERVOIR',14X,'SPACE',8X,'FILL',3X,'EVAPORATION',5X,'YIELD'"};
constexpr Layout t1Row{"32X,A18,4F12.1"};
// TOTAL and 13X together fill the 18 columns a row gives to the account name, so each sum stands
// under its own column. A change of width in a row layout has to be made in its total layout too.
constexpr Layout t1Total{"32X,'TOTAL',13X,4F12.1"};

constexpr Layout t2Title{"36X,'TABLE ',I2,'. ',I4,' ULMAR RIVER RESERVOIR SPACE BY USER. (ACRE-FEET)'"};
constexpr Layout t2Headings{
    "' ',23X,'NUMBER',3X,'USER',16X,'QUARRYGAP',3X,'MERRIVAL',1X,'STONY GATE',3X,'MERRIVAL',1X,"
    "'STONY GATE',6X,'TOTAL'"};
// The number stands in columns 25 to 32, the name in 34 to 51, and six values of 11 columns
// follow. The total line puts TOTAL at column 34, where the name starts.
constexpr Layout t2Row{"24X,I8,1X,A18,6F11.1"};
constexpr Layout t2Total{"33X,'TOTAL',13X,6F11.1"};

constexpr Layout t3Title{"20X,'TABLE ',I2,'. ',I4,' ULMAR RIVER RESERVOIR STORAGE ACCOUNTS.  (ACRE-FEET)'"};
// The slash ends the first heading line, so one format call writes two lines. Both leave column 1
// blank, since a character there would act as page control.
constexpr Layout t3Headings{
    "' ',37X,'QUARRYGAP *-----MERRIVAL RANCH-----* *-------STONY GATE-------*',/,"
    "11X,'NUMBER   USER',14X,'  STORAGE CARRYOVER NEW FLL STORAGE  CARRYOVER NEW FILL STORAGE'"};
constexpr Layout t3Row{"11X,I8,1X,A18,7F9.1"};
constexpr Layout t3Total{"20X,'TOTAL',13X,7F9.1"};

constexpr Layout t3cTitle{
    "26X,'TABLE ',I2,' (CONTINUED). ',I4,' ULMAR RIVER RESERVOIR STORAGE ACCOUNTS.  (ACRE-FEET)'"};
constexpr Layout t3cHeadings{
    "' ',37X,'*MERRIVAL RANCH LAST FILL * *-- STONY GATE LAST FILL -* *--------- TOTAL ---------*',/,"
    "12X,'NUMBER',9X,'USER',7X,'CARRYOVER',1X,'NEW FILL',2X,'STORAGE',1X,'CARRYOVER',1X,'NEW FILL',2X,"
    "'STORAGE',1X,'CARRYOVER',1X,'NEW FILL',2X,'STORAGE'"};
constexpr Layout t3cRow{"11X,I8,1X,A18,3F9.1,1X,3F9.1,1X,3F9.1"};
// TOTAL starts in column 17, inside the user number's columns 12 to 19, and not at the name as in
// the first part of Table 3. The 17X after it still brings the first sum to column 39, as in the
// rows.
constexpr Layout t3cTotal{"16X,'TOTAL',17X,3F9.1,1X,3F9.1,1X,3F9.1"};

constexpr Layout t4Title{"33X,'TABLE ',I2,'. ',I4,' ULMAR RIVER RESERVOIR NET STORAGE BY USER. (ACRE-FEET)'"};
constexpr Layout t4Headings{
    "' ',10X,'NUMBER   USER',16X,'QUARRYGAP   MERRIVAL  STONY GATE  SUBTOTAL  TRANSFERS   RNT POOL"
    "      TOTAL AFTER LOSS'"};
constexpr Layout t4Row{"11X,I8,1X,A18,8F11.1"};
constexpr Layout t4Total{"20X,'TOTAL',13X,8F11.1"};

constexpr Layout t5Title{
    "27X,'TABLE ',I2,'. ',I4,' ULMAR RIVER RESERVOIR STORAGE ACCOUNTS - OCTOBER 31.  (ACRE-FEET)'"};
constexpr Layout t5Headings{
    "' ',35X,'BEGINNING  STORAGE  BALANCE    UNUSED    UNUSED  EXCESS QUARRYGAP  MERRIVAL STONY GATE',/,"
    "7X,'NUMBER   USER',16X,'  STORAGE     USED   OCT 31 TRANSFERS      BANK    USED    UNUSED CARRYOVER"
    "  CARRYOVER'"};
// The widths differ by column: after the name ends in column 34, the values end in columns 45, 54,
// 63, 73, 83, 91, 101, 111 and 122. The total layout repeats the same widths.
constexpr Layout t5Row{"7X,I8,1X,A18,F11.1,2F9.1,2F10.1,F8.1,2F10.1,F11.1"};
constexpr Layout t5Total{"16X,'TOTAL',13X,F11.1,2F9.1,2F10.1,F8.1,2F10.1,F11.1"};

// The table number is part of the text here, so the year is the only value to pass, unlike the
// other titles, which take number and year.
constexpr Layout t6Title{
    "27X,'TABLE 6.  ',I4,' WATER DISTRICT 17  RESERVOIR TOTAL STORAGE - OCTOBER 31 (ACRE-FEET)'"};
constexpr Layout t6Headings{"43X,'RESERVOIR',16X,'CARRYOVER',3X,'LATE FILL',7X,'TOTAL'"};
constexpr Layout t6Row{"43X,A18,4X,3F12.1"};
constexpr Layout t6Total{"43X,'TOTAL',17X,3F12.1"};


// Appends n line ends. They make n blank lines only when the text before them already ends its
// line, as format leaves it. A negative n would turn into a huge size, so callers pass counts of
// zero or more.
void blankLines(std::string& out, int n) { out.append(static_cast<std::size_t>(n), '\n'); }

// The run date of a heading: eight digits and a blank.
std::string dateField(const Storal& s) { return s.runDate + " "; }

// The page start shared by Tables 2 and 3: page control, run date on line 6, title on line 10.
void pageWithTitleAt10(std::string& out, const Storal& s, const std::string& title) {
    out += "1\n";
    blankLines(out, 4);
    out += format(dateAt121, dateField(s));
    blankLines(out, 3);
    out += title;
    blankLines(out, 2);
}

}  // namespace

// The pointers lead to constants of this file that last for the whole run, so a caller may keep
// them. A new or changed row layout must be entered here under its table's name.
std::vector<std::pair<std::string, const records::Layout*>> tableRowLayouts() {
    return {{"1", &t1Row}, {"2", &t2Row}, {"3", &t3Row}, {"3 continued", &t3cRow},
            {"4", &t4Row}, {"5", &t5Row}, {"6", &t6Row}};
}

std::string table1(const Storal& s) {
    std::string out = "1\n";
    blankLines(out, 7);
    out += format(dateAt103, dateField(s));
    blankLines(out, 14);
    out += format(t1Title, 1, s.year);
    blankLines(out, 1);
    out += format(t1Units);
    blankLines(out, 1);
    out += format(t1Headings);
    blankLines(out, 1);
    // These sums are made here from the unrounded values, not taken from the state. Five yields of
    // 0.04 print as 0.0 each, yet their total prints as 0.2.
    double space = 0, fill = 0, yield = 0;
    float evaporation = 0;
    for (int r = 1; r <= accountCount; ++r) {
        const ReservoirAccount& a = s.accounts[r];
        out += format(t1Row, a.accountName, a.accountSpace, a.accountFill, a.accountEvaporation, a.accountYield);
        space += a.accountSpace;
        fill += a.accountFill;
        evaporation += a.accountEvaporation;
        yield += a.accountYield;
    }
    blankLines(out, 1);
    out += format(t1Total, space, fill, evaporation, yield);
    return out;
}

// A row takes six values: the span starts at slot 1, passing over the unused slot 0, and gives the
// five accounts, then userSpace comes last. In the total line spaceTotal holds all six, with the
// overall sum in slot 6.
std::string table2(const Storal& s) {
    std::string out;
    pageWithTitleAt10(out, s, format(t2Title, 2, s.year));
    out += format(t2Headings);
    blankLines(out, 1);
    for (const User& u : s.users)
        if (u.userSpace > 0)
            out += format(t2Row, u.userNumber, u.userName,
                          std::span<const double>(u.space.data() + 1, accountCount), u.userSpace);
    blankLines(out, 1);
    out += format(t2Total, std::span<const double>(s.spaceTotal.data() + 1, 6));
    return out;
}

std::string table3(const Storal& s) {
    std::string out;
    pageWithTitleAt10(out, s, format(t3Title, 3, s.year));
    out += format(t3Headings);
    blankLines(out, 1);
    // A user without a row is only left out of the listing. The total line comes from the state's
    // totals, so it does not depend on which rows are printed.
    for (const User& u : s.users)
        if (u.hasSpace || u.userSpace > 0)
            out += format(t3Row, u.userNumber, u.userName, u.storage[quarryGap], u.carryover[merrivalRanch],
                          u.newFill[merrivalRanch], u.storage[merrivalRanch], u.carryover[stonyGate],
                          u.newFill[stonyGate], u.storage[stonyGate]);
    blankLines(out, 1);
    out += format(t3Total, s.storageTotal[quarryGap], s.carryoverTotal[merrivalRanch],
                  s.newFillTotal[merrivalRanch], s.storageTotal[merrivalRanch], s.carryoverTotal[stonyGate],
                  s.newFillTotal[stonyGate], s.storageTotal[stonyGate]);
    return out;
}

// Starts a page of its own, with the same page start as Table 3.
std::string table3Continued(const Storal& s) {
    std::string out;
    pageWithTitleAt10(out, s, format(t3cTitle, 3, s.year));
    out += format(t3cHeadings);
    blankLines(out, 1);
    // The test looks at userStorage where Table 3 looks at userSpace, so the two parts can list
    // different users. With hasSpace false, userSpace 0 and userStorage 12, a user has a row here
    // but none in Table 3.
    for (const User& u : s.users)
        if (u.hasSpace || u.userStorage > 0)
            out += format(t3cRow, u.userNumber, u.userName, u.carryover[merrivalLastFill],
                          u.newFill[merrivalLastFill], u.storage[merrivalLastFill], u.carryover[stonyGateLastFill],
                          u.newFill[stonyGateLastFill], u.storage[stonyGateLastFill], u.userCarryover,
                          u.userNewFill, u.userStorage);
    blankLines(out, 1);
    out += format(t3cTotal, s.carryoverTotal[merrivalLastFill], s.newFillTotal[merrivalLastFill],
                  s.storageTotal[merrivalLastFill], s.carryoverTotal[stonyGateLastFill],
                  s.newFillTotal[stonyGateLastFill], s.storageTotal[stonyGateLastFill], s.table3.userCarryover,
                  s.table3.userNewFill, s.table3.userStorage);
    return out;
}

std::string table4(const Storal& s) {
    std::string out = "1\n";
    blankLines(out, 4);
    out += format(dateAt121, dateField(s));
    out += format(t4Title, 4, s.year);
    blankLines(out, 2);
    out += format(t4Headings);
    blankLines(out, 1);
    for (const User& u : s.users)
        if (u.hasSpace || u.netStorage > 0)
            out += format(t4Row, u.userNumber, u.userName, u.storage[quarryGap], u.storage[merrivalRanch],
                          u.storage[stonyGate], u.userStorage, u.transfer, u.rentalPool, u.netStorage, u.afterLoss);
    blankLines(out, 1);
    const Table4Totals& t = s.table4;
    out += format(t4Total, s.storageTotal[quarryGap], s.storageTotal[merrivalRanch], s.storageTotal[stonyGate],
                  t.userStorage, t.transfer, t.rentalPool, t.netStorage, t.afterLoss);
    return out;
}

std::string table5(const Storal& s) {
    std::string out = "1\n";
    blankLines(out, 3);
    out += format(dateAt121, dateField(s));
    blankLines(out, 3);
    out += format(t5Title, 5, s.year);
    blankLines(out, 2);
    out += format(t5Headings);
    blankLines(out, 1);
    // Goes by position rather than over the users directly, because inTable5 compares the 1-based
    // position with the fixed roles.
    for (int i = 1; i <= s.userCount(); ++i) {
        const User& u = s.user(i);
        // Being allowed in the table comes first: a class E user with storageUsed of 500 still
        // gets no row. Among the others, any use, net storage or hasSpace is enough, so a user who
        // used water without holding storage is shown.
        if (inTable5(s, i) && (u.storageUsed > 0 || u.netStorage > 0 || u.hasSpace))
            out += format(t5Row, u.userNumber, u.userName, u.afterLoss, u.storageUsed, u.balance, u.unusedTransfer,
                          u.unusedBank, u.excessUsed, u.carryoverOut[1], u.carryoverOut[2], u.carryoverOut[3]);
    }
    blankLines(out, 1);
    const Table5Totals& t = s.table5;
    out += format(t5Total, t.afterLoss, t.storageUsed, t.balance, t.unusedTransfer, t.unusedBank, t.excessUsed,
                  t.carryoverOut[1], t.carryoverOut[2], t.carryoverOut[3]);
    return out;
}

std::string table6Page(const Storal& s) {
    std::string out = "1\n";
    blankLines(out, 12);
    out += format(dateAt121, dateField(s));
    return out;
}

std::string table6Rest(const Storal& s) {
    std::string out;
    blankLines(out, 9);
    out += format(t6Title, s.year);
    blankLines(out, 2);
    out += format(t6Headings);
    blankLines(out, 1);
    float carryover = 0, lateFill = 0, total = 0;
    for (int r = 1; r <= accountCount; ++r) {
        const ReservoirAccount& a = s.accounts[r];
        float c = table6Carryover(s, r);
        // A carryover of 100.5 with a late fill of 20 gives a total of 120.5; an account with no
        // late fill entered adds zero.
        float t = c + a.lateFill;
        out += format(t6Row, a.accountName, c, a.lateFill, t);
        carryover += c;
        lateFill += a.lateFill;
        total += t;
    }
    blankLines(out, 1);
    out += format(t6Total, carryover, lateFill, total);
    return out;
}

// Unlike the tables, this leaves nobody out: users with zero carryover also get a record, in list
// order. Slot 0 of carryoverOut is unused, so the values are slots 1 to 3.
std::string carryout(const Storal& s) {
    std::string out;
    for (const User& u : s.users)
        formats::storal::CarryoutRecord::append(out, u.userNumber, u.userName, u.carryoverOut[1], u.carryoverOut[2],
                                                u.carryoverOut[3]);
    return out;
}

}  // namespace storage
