// The records of Storal's files written and read back through their definitions, and the
// names of each definition's values against its layout.
#include "formats/storal/Files.h"

#include <gtest/gtest.h>

namespace formats::storal {
namespace {

TEST(StoralFiles, RecordsReadBackAsWritten) {
    // The values differ from one another so that a shifted field would show.
    const SpaceRecord space{13201991, 'E', "FEDERAL POOL", {100, 200, 90000, 0, 1.5}};
    const SpaceRecord s = SpaceRecord::from(records::Record::read(SpaceRecord::layout, space.line()));
    EXPECT_EQ(s.userNumber, 13201991);
    EXPECT_EQ(s.userClass, 'E');
    // The name comes back with the blanks that fill its 18 columns; a comparison with the bare
    // name would fail.
    EXPECT_EQ(s.userName, "FEDERAL POOL      ");
    EXPECT_EQ(s.space[2], 90000);
    EXPECT_EQ(s.space[4], 2);  // F9.0 rounds to a whole number

    // Accounts 4 and 5 have fields of three columns with one decimal, so 5.5 just fills its field
    // and 9.9 is the largest value that fits.
    const CarryoverRecord carry{10000002, "USER", {0, 123.4, 30, 5.5, 0}, 10, 20};
    const CarryoverRecord c = CarryoverRecord::from(records::Record::read(CarryoverRecord::layout, carry.line()));
    EXPECT_EQ(c.userNumber, 10000002);
    EXPECT_DOUBLE_EQ(c.carryover[1], 123.4);
    EXPECT_DOUBLE_EQ(c.carryover[3], 5.5);
    EXPECT_EQ(c.rentalPool, 20);

    const ReservoirAccountRecord account{"QUARRYGAP", 12000, 11999.5, 200};
    const ReservoirAccountRecord a =
        ReservoirAccountRecord::from(records::Record::read(ReservoirAccountRecord::layout, account.line()));
    EXPECT_EQ(a.accountName, "QUARRYGAP         ");
    // Written as 11999.5 into a field without decimals, it comes back rounded up.
    EXPECT_EQ(a.accountFill, 12000);  // F10.0
    EXPECT_EQ(a.accountEvaporation, 200.0f);

    const UseRecord use{13201991, 11.0f};
    // Columns 9-16 are skipped by the layout and come out blank, and F10.0 keeps its point after
    // the whole number.
    EXPECT_EQ(use.line(), "13201991               11.\n");
    EXPECT_EQ(UseRecord::from(records::Record::read(UseRecord::layout, use.line())).storageUsed, 11.0f);
    // The minus sign stays although the value rounds to zero.
    EXPECT_EQ(UncRecord{-0.04}.line(), "                          -0.0\n");

    // CARRYOUT ends after its three carryover values.
    const CarryoutRecord out{10000002, "USER 10000002     ", 1.26, -3, 0};
    // 1.26 is rounded to 1.3 in its one decimal.
    EXPECT_EQ(out.line(), "10000002 USER 10000002            1.3      -3.0       0.0\n");
}

TEST(StoralFiles, EachDefinitionNamesNoMoreValuesThanItsLayoutHolds) {
    for (const formats::Definition* d : storalDefinitions) {
        SCOPED_TRACE(std::string(d->file));
        int names = d->fields.empty() ? 0 : 1;
        for (char ch : d->fields) names += ch == ' ';
        EXPECT_LE(names, d->layout.recordValues());
        // Unlike the definitions of the season totals, those listed here must name at least one
        // value.
        EXPECT_GE(names, 1);
    }
}

}  // namespace
}  // namespace formats::storal
