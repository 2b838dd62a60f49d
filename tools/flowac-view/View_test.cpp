// flowac-view on a small results file whose figures are known: the CSV rows and the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "Rerun.h"
#include "Season.h"

namespace {

// Two days (1 and 2 June 2012, a leap year) of two diversions, one reservoir, reaches 1 and 10.
const char* const results =
    "13190100D2012153      10.0       4.0      27.9     192.1      19.8\n"
    "13195000D2012153      12.0       2.0      44.0     396.0      23.8\n"
    "13190000R2012153      26.4       9.5       0.0       9.0   50500.0\n"
    "13185000F2012153     115.0     114.0     101.0     114.0  19100704\n"
    "13210050F2012153     205.0     274.4      53.1      10.0  18650315\n"
    "99999901M2012153     199.9       2.5       3.5       4.5       5.5\n"
    "99999902M2012153       6.5       7.5\n"
    "99999903M2012153      61.0     118.8     117.3     211.4      14.0\n"
    "13190100D2012154      11.0       5.0      37.8     182.2      41.6\n"
    "13195000D2012154      12.0       3.0      49.9     390.1      47.6\n"
    "13190000R2012154      27.0       9.6       1.0      11.0   50600.0\n"
    "13185000F2012154     117.0     113.0     100.0     116.0  19100704\n"
    "13210050F2012154     207.0     270.0      50.0      11.0  18650315\n"
    "99999901M2012154     201.9       2.5       3.5       4.5       5.5\n"
    "99999902M2012154       6.5       7.5\n"
    "99999903M2012154      62.0     119.8     118.3     212.4      14.0\n";

// The folders the tests make, removed when the test program ends.
struct TempDirs {
    std::vector<std::string> made;
    ~TempDirs() {
        for (const std::string& d : made) std::filesystem::remove_all(d);
    }
};
TempDirs tempDirs;

std::string tempDir() {
    char tmpl[] = "/tmp/view-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a folder in /tmp");
    return tempDirs.made.emplace_back(tmpl);
}

std::string write(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

std::string read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(View, CsvRowsCarryTheRecordsAsWrittenWithIsoDatesAndNames) {
    std::string dir = tempDir();
    view::Season season = view::readResults(write(dir, "FLOWAC.NAL", results));
    view::readDiversionList(season, write(dir, "FLOWAC.DPL",
                                          "  13190100         1  0  ALDER CANAL\n"
                                          "  13195000         4  0  BIRCH DITCH\n"));
    ASSERT_EQ(season.days.size(), 2u);
    EXPECT_EQ(view::isoDate(2012153), "2012-06-01");
    EXPECT_EQ(view::isoDate(2012060), "2012-02-29");
    EXPECT_EQ(view::isoDate(2013001), "2013-01-01");
    std::string out = dir + "/out";
    view::writeFolder(out, view::csvFiles(season));
    std::string div = read(out + "/diversions.csv");
    EXPECT_NE(div.find("2012-06-01,13190100,ALDER CANAL,10.0,4.0,27.9,192.1,19.8,19.8,1\n"), std::string::npos) << div;
    EXPECT_NE(div.find("2012-06-02,13195000,BIRCH DITCH,12.0,3.0,49.9,390.1,47.6,47.6,1\n"), std::string::npos) << div;
    std::string reaches = read(out + "/reaches.csv");
    EXPECT_NE(reaches.find("2012-06-01,13210050,10,,205.0,274.4,53.1,10.0,18650315,1865-03-15\n"), std::string::npos) << reaches;
    std::string sys = read(out + "/system.csv");
    EXPECT_NE(sys.find("2012-06-02,201.9,2.5,3.5,4.5,5.5,6.5,7.5,62.0,119.8,118.3,212.4,14.0\n"), std::string::npos)
        << sys;
    EXPECT_EQ(read(out + "/reservoirs.csv").substr(0, 5), "date,");
}

TEST(View, PageHasEveryChartWithLabelledAxesAndNothingFromOutside) {
    std::string dir = tempDir();
    view::Season season = view::readResults(write(dir, "FLOWAC.NAL", results));
    std::string page = view::seasonPage(season, {});
    for (const char* title : {"Natural and actual flow at reach 10", "Storage stored by storage right",
                              "Reservoir contents", "Storage remaining of the ten canals"})
        EXPECT_NE(page.find(title), std::string::npos) << title;
    std::size_t charts = 0;
    for (std::size_t at = 0; (at = page.find("class=\"chart\"", at)) != std::string::npos; ++at) ++charts;
    EXPECT_EQ(charts, 4u);  // reach 10 is both the lowest reach known and reach 10
    for (const char* label : {"Flow (cfs)", "Volume (AF)", "Content (AF)", "Storage remaining (AF)", ">Date<", ">Jun 2012<"})
        EXPECT_NE(page.find(label), std::string::npos) << label;
    for (const char* outside : {"http:", "https:", "<script", "src=", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(View, BadResultsFilesNameTheLine) {
    std::string dir = tempDir();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"13190100D2012153      10.0       4.0      27.9\n", "FLOWAC.NAL:1: the record is cut short"},
        {"13190100D2012153      10.0       4.0      27.9     192.1      19.8\n13190100X2012153\n",
         "FLOWAC.NAL:2: record type \"X\""},
        {"13190100D2012153      1O.0       4.0      27.9     192.1      19.8\n", "FLOWAC.NAL:1: columns 17-26"},
        {"", "FLOWAC.NAL: holds no records"},
    };
    for (const Case& c : cases) {
        std::string path = write(dir, "FLOWAC.NAL", c.text);
        try {
            view::readResults(path);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const view::ViewError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(std::string(dir + "/") + c.message), std::string::npos) << what;
        }
    }
}

TEST(View, CommandLineRefusesAnExistingFolder) {
    std::string dir = tempDir();
    std::string nal = write(dir, "FLOWAC.NAL", results);
    std::string cmd = std::string(VIEW_EXE) + " " + nal + " " + dir + " 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    cmd = std::string(VIEW_EXE) + " " + nal + " " + dir + "/view";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(read(dir + "/view/season.html").find("</html>"), std::string::npos);
    EXPECT_EQ(std::system((std::string(VIEW_EXE) + " --help >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(VIEW_EXE) + " --bogus 2>/dev/null").c_str()), 0);
}

namespace {

// A day of reach records only (reach 1 and reach 10), with reach 10's priority date.
std::string reachDay(int key, int priority10, double natural10 = 205.0) {
    char v[16], p[16];
    std::snprintf(v, sizeof v, "%10.1f", natural10);
    std::snprintf(p, sizeof p, "%10d", priority10);
    const std::string k = std::to_string(key);
    return "13190100D" + k + "      10.0       4.0      27.9     192.1      19.8\n" +
           "13185000F" + k + "     115.0     114.0     101.0     114.0  19100704\n" +
           "13210050F" + k + v + "     274.4      53.1      10.0" + p + "\n" +
           "99999901M" + k + "     199.9       2.5       3.5       4.5       5.5\n" +
           "99999902M" + k + "       6.5       7.5\n" +
           "99999903M" + k + "      61.0     118.8     117.3     211.4      14.0\n";
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

}  // namespace

TEST(View, PriorityCutStepsAndTheDaysItChanged) {
    std::string dir = tempDir();
    view::Season season = view::readResults(write(
        dir, "FLOWAC.NAL",
        reachDay(2012153, 18650315) + reachDay(2012154, 18650315) + reachDay(2012155, 18900101) +
            reachDay(2012156, 18650315)));
    const std::vector<view::PriorityChange> changes = view::priorityChanges(season, 10);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].dateKey, 2012155);
    EXPECT_EQ(changes[0].from, 18650315);
    EXPECT_EQ(changes[0].to, 18900101);
    EXPECT_EQ(changes[1].dateKey, 2012156);
    EXPECT_EQ(changes[1].to, 18650315);
    EXPECT_TRUE(view::priorityChanges(season, 1).empty());
    EXPECT_EQ(view::defaultReaches(season), (std::vector<int>{1, 10}));

    const std::string page = view::seasonPage(season, {});
    EXPECT_EQ(count(page, "class=\"chart priority-cut\""), 2u);
    EXPECT_EQ(count(page, "<tr><td>2012-06"), 2u);  // the changes table: nothing on reach 1
    EXPECT_NE(page.find("<tr><td>2012-06-03</td><td>10</td><td>1865-03-15</td><td>1890-01-01</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>2012-06-04</td><td>10</td><td>1890-01-01</td><td>1865-03-15</td></tr>"),
              std::string::npos);
    // The steps on hover: the first two days as one step, then one day each.
    EXPECT_NE(page.find("<title>2012-06-01 to 2012-06-02: rights to 1865-03-15 served</title>"), std::string::npos);
    EXPECT_NE(page.find("<title>2012-06-03: rights to 1890-01-01 served</title>"), std::string::npos);
    // Values on hover in the line charts: a day's band names its values.
    EXPECT_NE(page.find("<title>2012-06-01&#10;natural flow: 205.0 cfs&#10;actual flow: 274.4 cfs</title>"),
              std::string::npos);
    for (const char* outside : {"http:", "https:", "<script", "src=", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(View, TwoRunsJoinedTheLaterFileGivesTheDaysTheyShare) {
    std::string dir = tempDir();
    const std::string run1 = write(dir, "run1.nal", reachDay(2012153, 18650315) + reachDay(2012154, 18650315) +
                                                        reachDay(2012155, 18650315, 100.0));
    std::string second;  // written on Windows: CR LF line ends
    for (char c : reachDay(2012155, 18900101, 300.0) + reachDay(2012156, 18900101))
        second += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string run2 = write(dir, "run2.nal", second);
    view::Season season = view::readResults(std::vector<std::string>{run1, run2});
    EXPECT_EQ(season.days, (std::vector<int>{2012153, 2012154, 2012155, 2012156}));
    ASSERT_EQ(season.sources.size(), 2u);
    EXPECT_EQ(season.sources[0].used, (std::vector<int>{2012153, 2012154}));
    EXPECT_EQ(season.sources[0].replaced, (std::vector<int>{2012155}));
    EXPECT_EQ(season.sources[1].used, (std::vector<int>{2012155, 2012156}));
    EXPECT_TRUE(season.sources[1].replaced.empty());
    EXPECT_EQ(season.dayFrom.at(2012155), 1);
    int reach10on155 = 0;
    for (const view::ResultRecord& r : season.records)
        if (r.dateKey == 2012155 && r.id == 13210050) {
            ++reach10on155;
            EXPECT_EQ(r.text[0], "300.0");  // run 2's record
        }
    EXPECT_EQ(reach10on155, 1);
    // Runs out of date order, or of another year, are not one season.
    const std::string nextYear = write(dir, "run3.nal", reachDay(2013155, 18900101));
    for (const auto& [files, message] :
         {std::pair{std::vector<std::string>{run2, run1}, "run1.nal: begins on 2012-06-01, before " + run2},
          std::pair{std::vector<std::string>{run1, nextYear}, "run3.nal: its days are of 2013, those of " + run1 + " of 2012"}}) {
        try {
            view::readResults(files);
            ADD_FAILURE() << message;
        } catch (const view::ViewError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    const std::string page = view::seasonPage(season, {});
    EXPECT_NE(page.find("4 days accounted in 2 results files."), std::string::npos);
    EXPECT_NE(page.find("<td>1</td><td>" + run1 + "</td><td>2012-06-01 to 2012-06-02</td><td>2012-06-03</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>2</td><td>" + run2 + "</td><td>2012-06-03 to 2012-06-04</td><td>-</td>"),
              std::string::npos);
}

// The case of the storage note: ALDER CANAL (reach 1) diverts 23 to 28 cfs on the six accounted
// days, under a right of 1865 (12 cfs) and one of 1900 (20 cfs); CEDAR CANAL (reach 2) under one
// of 1870 (6 cfs) and one of 1905 (15 cfs). The natural flow runs out at the 1900 right on
// reaches 1 and 2: the 1865 and 1870 rights get all they ask, the 1900 right part of it, the
// 1905 right nothing.
TEST(View, ReRunCountsTheDaysEachRightWasShort) {
    const std::string dir = std::string(CASES_DIR) + "/flowacpc-storage-note";
    view::Season season;
    view::readDiversionList(season, dir + "/FLOWAC.DPL");
    view::rerun(season, dir, view::answersOf(dir));
    ASSERT_TRUE(season.rerun);
    ASSERT_EQ(season.rights.size(), 7u);
    struct Expected {
        int right, date, inSeason, full, part, nothing, firstShort, lastShort;
    } expected[] = {
        {1, 18650315, 6, 6, 0, 0, 0, 0},
        {2, 18700401, 6, 6, 0, 0, 0, 0},
        {6, 19000101, 6, 0, 6, 0, 2011194, 2011199},
        {7, 19050601, 6, 0, 0, 6, 2011194, 2011199},
    };
    for (const Expected& e : expected) {
        const view::RightSeason& r = season.rights[static_cast<std::size_t>(e.right - 1)];
        EXPECT_EQ(r.right, e.right);
        EXPECT_EQ(r.date, e.date);
        EXPECT_EQ(r.daysInSeason, e.inSeason) << e.right;
        EXPECT_EQ(r.fullDays, e.full) << e.right;
        EXPECT_EQ(r.partDays, e.part) << e.right;
        EXPECT_EQ(r.nothingDays, e.nothing) << e.right;
        EXPECT_EQ(r.firstShort, e.firstShort) << e.right;
        EXPECT_EQ(r.lastShort, e.lastShort) << e.right;
    }
    EXPECT_NEAR(season.rights[0].takenAf, 12 * 6 * 1.9835, 0.05);  // the 1865 right's 12 cfs each day
    // The 1900 right: what ALDER CANAL's D records show supplied by natural flow beyond the 1865
    // right's 12 cfs (23.0 - 5.1 - 12 = 5.9 on the first day, 2 cfs more each day after).
    // (the records round each day to 0.05 cfs)
    EXPECT_NEAR(season.rights[5].takenAf, (5.9 + 7.9 + 9.9 + 11.9 + 13.9 + 15.9) * 1.9835, 6 * 0.05 * 1.9835);
    EXPECT_DOUBLE_EQ(season.rights[6].takenAf, 0);
    // The storage right of a full storage right 6 takes nothing, and is not cut for it: it asked
    // for nothing on its six days (not "full" with nothing taken).
    EXPECT_EQ(season.rights[4].fullDays, 0);
    EXPECT_EQ(season.rights[4].notAskingDays, 6);
    EXPECT_DOUBLE_EQ(season.rights[4].entitledAf, 0);
    ASSERT_EQ(season.reachDays[1].size(), 6u);
    EXPECT_TRUE(season.reachDays[1].at(2011194).cut);
    EXPECT_EQ(season.reachDays[1].at(2011194).date, 19000101);
    const std::string csv = view::rightsCsv(season);
    EXPECT_NE(csv.find("\n6,1900-01-01,20.00,0,13190100,ALDER CANAL,1,6,0,6,0,0,2011-07-13,2011-07-18,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\n7,1905-06-01,15.00,0,13195000,CEDAR CANAL,2,6,0,0,6,0,2011-07-13,2011-07-18,0.0,0.0,"),
              std::string::npos)
        << csv;
    // A run folder that cannot be re-run says so, and so does the run of other results.
    EXPECT_THROW(view::rerun(season, CASES_DIR "/no-such-run", "N\n"), view::ViewError);
    view::Season other = view::readResults(write(tempDir(), "FLOWAC.NAL", results));
    try {
        view::rerun(other, dir, view::answersOf(dir));
        ADD_FAILURE() << "the run of other results re-run";
    } catch (const view::ViewError& e) {
        EXPECT_NE(std::string(e.what()).find("its run accounts 2011-07-13 to 2011-07-18, days " + other.sources[0].file +
                                             " does not hold (2012-06-01 to 2012-06-02)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(View, EachCanalHasItsSectionOnThePageTheSeasonLinksTo) {
    std::string dir = tempDir();
    view::Season season = view::readResults(write(dir, "FLOWAC.NAL", results));
    view::readDiversionList(season, write(dir, "FLOWAC.DPL",
                                          "  13190100         1  0  ALDER CANAL\n"
                                          "  13195000         4  0  BIRCH DITCH\n"));
    EXPECT_NE(view::seasonPage(season, {}).find("<a href=\"canals.html\">"), std::string::npos);
    const std::string page = view::canalsPage(season);
    EXPECT_NE(page.find("<li><a href=\"#canal-13190100\">ALDER CANAL (13190100)</a></li>"), std::string::npos);
    EXPECT_NE(page.find("<div id=\"canal-13195000\">"), std::string::npos);
    // The last day's D record of each canal: diverted to date, storage used and remaining.
    EXPECT_NE(page.find("To 2012-06-02: diverted 41.6 AF in the season; storage used 37.8 AF, storage remaining 182.2 AF."),
              std::string::npos);
    EXPECT_NE(page.find("To 2012-06-02: diverted 47.6 AF in the season; storage used 49.9 AF, storage remaining 390.1 AF."),
              std::string::npos);
    // With the re-run, what the canal's rights in priority allowed to date.
    season.rerun = true;
    season.divEntitled[13190100] = {{2012153, 19.8}, {2012154, 20.0}};
    EXPECT_NE(view::canalsPage(season).find("diverted 41.6 AF in the season against 39.8 AF that its rights in priority allowed"),
              std::string::npos);
}

namespace {

// A copy of a case's run folder, its file `name` changed from `from` to `to` (once).
std::string changedCase(const std::string& name, const std::string& from, const std::string& to) {
    const std::string dir = tempDir();
    for (const auto& e : std::filesystem::directory_iterator(CASES_DIR "/flowacpc-storage-note"))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
    const std::string path = dir + "/" + name;
    std::string text = read(path);
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error(from + " is not in " + name);
    write(dir, name, text.replace(at, from.size(), to));
    return dir;
}

// The re-run of the storage note's case against its results: as the run wrote them they agree;
// a results file that differs on one day is refused, naming the day and the record.
TEST(View, ReRunIsCheckedAgainstTheResultsItDraws) {
    const std::string dir = std::string(CASES_DIR) + "/flowacpc-storage-note";
    const std::string nal = read(dir + "/expected/FLOWAC.NAL");
    {
        view::Season season = view::readResults(dir + "/expected/FLOWAC.NAL");
        view::rerun(season, dir, view::answersOf(dir));
        EXPECT_TRUE(season.rerun);
        EXPECT_EQ(season.sources[0].rerunFirst, 2011194);
        EXPECT_EQ(season.sources[0].rerunLast, 2011199);
    }
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"13190100D2011195      24.0", "13190100D2011195      24.1",
         "on 2011-07-14 (2011195): record 13190100D, value 1: 24.1 in the results, 24.0 in the re-run: not the run of these "
         "results"},
        {"13190500F2011199     ", "13190500F2011199    1", "on 2011-07-18 (2011199): record 13190500F, value 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto at = nal.find(c.from);
        ASSERT_NE(at, std::string::npos);
        std::string changed = nal;
        const std::string path = write(tempDir(), "FLOWAC.NAL", changed.replace(at, c.from.size(), c.to));
        view::Season season = view::readResults(path);
        try {
            view::rerun(season, dir, view::answersOf(dir));
            ADD_FAILURE() << "a re-run that differs from its results drawn";
        } catch (const view::ViewError& e) {
            EXPECT_NE(std::string(e.what()).find(": its re-run differs from " + path + " " + c.message), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(season.rerun);
    }
}

// A re-run that stops says why with the run's own message (not a line of its report): a stop
// of the allocation, a reader's, and one of the driver's checks before the day loop.
TEST(View, ReRunThatStopsSaysWhy) {
    struct Case {
        const char* what;
        const char *file, *from, *to;
        std::string message;  // after the folder's name ("@" for the folder)
    } cases[] = {
        {"rights out of order", "FLOWAC.RTS", "  1905 6 1", "  1805 6 1",
         "/FLOWAC.RTS: right dated 18050601 follows 19000101: the rights are out of order"},
        {"an unreadable daily value", "FLOWAC.HSD", "13195000 2011190     24", "13195000 2011190     2X",
         ": the re-run of the accounting stopped: ERROR READING @/FLOWAC.HSD LINE 2 COLUMNS 17-23: \"     2X\" IS "
         "NOT A VALID F7.0 FIELD"},
        {"too few key diversions for the day loop", "FLOWAC.IND", "   33    3", "   30    3",
         ": the re-run of the accounting stopped: INPUT ERROR IN FLOWAC.IND: KEY DIVERSION COUNT (GROUP 1 VALUE 14) "
         "IS 30, ALLOWED 33 WHEN DAYS ARE ACCOUNTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = changedCase(c.file, c.from, c.to);
        std::string message = c.message;
        if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, dir);
        view::Season season;
        try {
            view::rerun(season, dir, view::answersOf(dir));
            ADD_FAILURE() << "re-run";
        } catch (const view::ViewError& e) {
            EXPECT_EQ(std::string(e.what()), dir + message);
        }
    }
}

}  // namespace
