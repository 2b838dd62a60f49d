// flowac-diff with runs of the season archive as operands: two runs of the archive, a run of
// the archive against its own folder, and operands that are not runs of an archive.
#include "ArchiveOperand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Archive.h"
#include "RunFolder_test.h"

namespace diff {
namespace {

namespace fs = std::filesystem;
using namespace archive::testing;

class ArchiveOperandTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/diff-archive-test-XXXXXX";
        dir = mkdtemp(tmpl);
        db = (dir / "seasons.db").string();
        archive::Database d(db);
        // Run 2: run 1 with diversion 13190101 corrected from its second day on.
        std::string nal1 = results(3), nal2 = nal1;
        std::size_t day2 = nal2.find("13190101D2011154");
        nal2.replace(day2 + 16, 10, "      99.9");
        archive::addRun(d, runFolder(dir / "run1", nal1).string());
        archive::addRun(d, runFolder(dir / "run2", nal2).string());
        runFolder(dir / "run3", nal1);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string db;
};

TEST_F(ArchiveOperandTest, TwoRunsOfTheArchive) {
    Comparison c = compareWithArchive(db + ":1", db + ":2011/2", Options{});
    ASSERT_EQ(c.values.size(), 1u) << textReport(c);
    EXPECT_EQ(c.values[0].kind, "diversion");
    EXPECT_EQ(c.values[0].id, 13190101);
    EXPECT_EQ(c.values[0].value, "divCfs");
    EXPECT_EQ(c.values[0].firstDay, 2011154);
    EXPECT_EQ(c.values[0].days, 1);
    EXPECT_TRUE(c.other.empty()) << textReport(c);  // the same report
    // A report that differs is named by the run given.
    write(dir / "run3" / "FLOWAC.RPT", "another report\n");
    Comparison r = compareWithArchive(db + ":1", (dir / "run3").string(), Options{});
    ASSERT_FALSE(r.other.empty());
    EXPECT_NE(textReport(r).find(db + ":1/FLOWAC.RPT"), std::string::npos) << textReport(r);
}

TEST_F(ArchiveOperandTest, ARunAgainstItsFolderAndOperandsThatAreNoRuns) {
    EXPECT_TRUE(compareWithArchive(db + ":1", (dir / "run1").string(), Options{}).same());
    EXPECT_FALSE(compareWithArchive((dir / "run2").string(), db + ":1", Options{}).same());
    EXPECT_THROW(compareWithArchive(db + ":7", db + ":1", Options{}), DiffError);  // no run 7
    EXPECT_THROW(compareWithArchive(db + ":1", (dir / "run1" / "FLOWAC.NAL").string(), Options{}), DiffError);
    EXPECT_TRUE(archiveRunOf(db + ":2011/2"));
    EXPECT_FALSE(archiveRunOf((dir / "none.db:1").string()));  // no such archive: a file name
    EXPECT_FALSE(archiveRunOf((dir / "run1").string()));
}

}  // namespace
}  // namespace diff
