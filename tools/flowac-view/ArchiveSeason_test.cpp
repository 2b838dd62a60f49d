// A season drawn from the season archive: runs of a season joined with the later run winning,
// the same CSV as from the joined results file, and the band of the earlier seasons by day of
// year with known minimum, median and maximum.
#include "ArchiveSeason.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Archive.h"
#include "RunFolder_test.h"

namespace view {
namespace {

namespace fs = std::filesystem;
using namespace archive::testing;

class ArchiveSeasonTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/view-archive-test-XXXXXX";
        dir = mkdtemp(tmpl);
        db = (dir / "season.db").string();
        archive::Database d(db);
        // Three earlier seasons of 3 days (natural flow of reach 1: 100 + day of year + 0, 30
        // and 10), and this season in two runs that overlap on 4 June.
        const struct {
            const char* name;
            std::string nal;
        } runs[] = {{"s2008", results(3, 0, 2008, 154, 0)},   {"s2009", results(3, 0, 2009, 153, 30)},
                    {"s2010", results(3, 0, 2010, 153, 10)},  {"run1", results(3, 0, 2011, 153, 5)},
                    {"run2", results(3, 100, 2011, 155, 5)}};
        for (const auto& r : runs) {
            fs::path run = runFolder(dir / r.name, r.nal);
            fs::remove(run / "FLOWAC.IND");  // no names: the fixture's control file is no control file
            fs::remove(run / "FLOWAC.DPL");
            archive::addRun(d, run.string());
        }
        joined = results(2, 0, 2011, 153, 5) + results(3, 100, 2011, 155, 5);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string db, joined;
};

TEST_F(ArchiveSeasonTest, BandOfTheEarlierSeasonsByDayOfYear) {
    archive::Database d(db, true);
    Band band = bandOf(seasonValues(d, Measure::naturalFlow, 13185000, 2011));
    // Day 153: 2009 and 2010 only (2008 starts a day later); 154 and 155: all three.
    ASSERT_EQ(band.size(), 4u);
    EXPECT_EQ(band[153], (std::array<double, 3>{263, 273, 283}));
    EXPECT_EQ(band[154], (std::array<double, 3>{254, 264, 284}));
    EXPECT_EQ(band[156], (std::array<double, 3>{256, 256, 256}));
    // Storage accrued: the sum of the seven storage rights, 2800 + 7 x day.
    SeasonValues accrued = seasonValues(d, Measure::storageAccrued, 0, 0);
    EXPECT_EQ(accrued[2011][153], 2800 + 7 * 5);
    EXPECT_EQ(accrued[2011][157], 2800 + 7 * 7);  // run 2's day 3
}

TEST_F(ArchiveSeasonTest, SeasonOfTwoRunsAsItsJoinedResultsFile) {
    fs::path joinedFile = dir / "joined.NAL";
    write(joinedFile, joined);
    // The records as in the joined file; the diversions, which name the run of each day and
    // continue their figures to date across the join, as the two runs' files joined give them.
    writeFolder((dir / "expected").string(), csvFiles(readResults(joinedFile.string())));
    writeFolder((dir / "expected-runs").string(),
                csvFiles(readResults(std::vector<std::string>{(dir / "run1" / "FLOWAC.NAL").string(),
                                                              (dir / "run2" / "FLOWAC.NAL").string()})));

    writeArchiveSeason(db, 2011, {}, (dir / "view").string());
    for (const char* f : {"reservoirs.csv", "reaches.csv", "system.csv"})
        EXPECT_EQ(read(dir / "view" / f), read(dir / "expected" / f)) << f;
    EXPECT_EQ(read(dir / "view" / "diversions.csv"), read(dir / "expected-runs" / "diversions.csv"));
    const std::string page = read(dir / "view" / "season.html");
    EXPECT_NE(page.find("2011 against 3 earlier seasons (2008 to 2010)"), std::string::npos);
    EXPECT_NE(page.find("<polygon class=\"band\""), std::string::npos);
    EXPECT_NE(page.find("Storage accrued to date under all storage rights"), std::string::npos);
    EXPECT_LT(page.find("<h1 id=\"earlier-seasons\">"), page.find("</body>"));

    EXPECT_THROW(writeArchiveSeason(db, 2011, {}, (dir / "view").string()), ViewError);  // exists
    EXPECT_THROW(writeArchiveSeason(db, 2012, {}, (dir / "none").string()), ViewError);  // no such season
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// A changed figure of an earlier season: its rows no longer match the digest its add kept, so
// the band is not drawn from it; the page is refused naming the run, and nothing is written.
TEST_F(ArchiveSeasonTest, ChangedRowsOfAnEarlierSeasonRefused) {
    {
        archive::Database d(db);
        // (the storage accrued is charted whatever the reaches: without a control file no
        // reach's band is drawn, and the reach rows are not read)
        d.exec("UPDATE system SET storageRightStored1 = 1 WHERE run = 2");
    }
    try {
        writeArchiveSeason(db, 2011, {}, (dir / "view").string());
        FAIL() << "a page was drawn from changed rows";
    } catch (const ViewError& e) {
        EXPECT_NE(std::string(e.what()).find("run 2 (2009/1): its rows of table system are not the ones it was added with"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(dir / "view"));
}

}  // namespace
}  // namespace view
