// The season and carried-over files through their definitions: groups of totals over several
// lines, and the names of each definition's values against its layout.
#include "formats/flow/Totals.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/flow/Results.h"

namespace formats::flow {
namespace {

TEST(TotalsFiles, AGroupTakesEightValuesALineAndReadsBack) {
    std::vector<double> values;
    // 100.5, 200.5 up to 2000.5: a half is exact both in binary and with one decimal, so the
    // values can be compared for equality after the round trip.
    for (int k = 1; k <= 20; ++k) values.push_back(100.0 * k + 0.5);
    const std::string text = CanalTotalsLine::lines<double>(values);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(static_cast<int>(lines.size()), CanalTotalsLine::lineCount(20));
    EXPECT_EQ(lines[2].size(), 40u);  // 8, 8 and 4 values
    int k = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Gives 8, 8 and 4. The last line must be read with a layout of four values, as it has
        // only 40 columns. The inner loop moves k on, which is what the next line's count is taken
        // from.
        const int here = std::min(CanalTotalsLine::perLine, 20 - k);
        const records::Record r = records::Record::read(CanalTotalsLine::line(here), lines[l]);
        for (int v = 0; v < here; ++v, ++k) EXPECT_EQ(r.d(v), values[static_cast<std::size_t>(k)]);
    }
    // An empty group still takes up a line, a blank one, in agreement with lineCount(0).
    EXPECT_EQ(TotalsLine::lines<double>({}), "\n");
    EXPECT_EQ(TotalsLine::lineCount(0), 1);
}

TEST(TotalsFiles, CarriedRecordsAreReadAsARunReadsThem) {
    std::string ald;
    CarriedDiversionRecord::append(ald, 13190100, 2011153, 1234567.8, -125.0);
    // Two values are passed but three are written: the last field is filled with 0.0.
    EXPECT_EQ(ald, "13190100D2011153 1234567.8    -125.0       0.0\n");
    // The text still has its line end here, and the record is read all the same.
    const CarriedDiversionRecord d = CarriedDiversionRecord::from(records::Record::read(CarriedDiversionRecord::read, ald));
    EXPECT_EQ(d.divNumber, 13190100);
    EXPECT_EQ(d.dateKey, 2011153);
    EXPECT_EQ(d.divStorageRemaining, -125.0f);
    // Without a point a carried value has no implied decimal (F10.0), a season total one (F10.1).
    const records::Record r = records::Record::read(ReservoirRecord::carried, "13190000R2011153       115");
    EXPECT_EQ(ReservoirRecord::carriedFrom(r).reservoirEvapToDate, 115.0f);
    // With one implied decimal the digits 115 read as 11.5.
    EXPECT_EQ(records::Record::read(TotalsLine::line(1), "       115").f(0), 11.5f);
}

TEST(TotalsFiles, EachDefinitionNamesNoMoreValuesThanItsLayoutHolds) {
    std::vector<const Definition*> all(std::begin(totalsDefinitions), std::end(totalsDefinitions));
    all.insert(all.end(), std::begin(resultsDefinitions), std::end(resultsDefinitions));
    for (const Definition* d : all) {
        SCOPED_TRACE(std::string(d->file) + " " + std::string(d->record));
        // The names are held in one string with a blank between them, so there is one more name
        // than blanks, and none when the string is empty.
        int names = d->fields.empty() ? 0 : 1;
        for (char ch : d->fields) names += ch == ' ';
        // Fewer names are allowed, since a definition may give none, as that of FLOSYS.IND does.
        // More would leave a name without a value.
        EXPECT_LE(names, d->layout.recordValues());
    }
}

}  // namespace
}  // namespace formats::flow
