// flowac-view on a small results file whose figures are known: the CSV rows and the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

#include "Rerun.h"
#include "Season.h"
#include "Text.h"
#include "flowacct/driver/Driver.h"
#include "network/Profile.h"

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
    EXPECT_NE(div.find("2012-06-01,13190100,ALDER CANAL,10.0,4.0,27.9,192.1,19.8\n"), std::string::npos) << div;
    EXPECT_NE(div.find("2012-06-02,13195000,BIRCH DITCH,12.0,3.0,49.9,390.1,47.6\n"), std::string::npos) << div;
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
#ifdef _WIN32  // (a file of the folder is named with the system's separator)
        for (std::size_t at; (at = message.find("/FLOWAC.")) != std::string::npos;) message[at] = '\\';
#endif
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

namespace {

const std::string storageNote = CASES_DIR "/flowacpc-storage-note";

// The lines of a daily file from day `from` on, and the lines of its last day (2011199) again
// for each of the days after it up to `to`.
std::string dailyFrom(const std::string& text, int from, int to) {
    std::string out, last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const int key = std::stoi(line.substr(9, 7));
        if (key >= from) out += line + "\n";
        if (key == 2011199) last += line + "\n";
    }
    for (int key = 2011200; key <= to; ++key) {
        std::string day = last;
        for (std::size_t at = 0; (at = day.find(" 2011199 ", at)) != std::string::npos; at += 9)
            day.replace(at, 9, " " + std::to_string(key) + " ");
        out += day;
    }
    return out;
}

// The storage note's case as the first run of a season (its results beside it, with the report
// stream file FLOWAC.R03 it wrote and a trailing line at the end of its diversion list), and a
// second run carried over from its last day, 18 July (2011199): four days of lead-in from 15
// July and four accounted days, 19 to 22 July, the weather of 18 July again. Run 2 is made by
// the program's run in memory, its carried-over files written from run 1's records of 18 July.
struct TwoRuns {
    std::string run1, run2;
    TwoRuns() {
        run1 = tempDir();
        for (const auto& e : std::filesystem::directory_iterator(storageNote))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), run1 + "/" + e.path().filename().string());
        std::filesystem::copy_file(storageNote + "/expected/FLOWAC.NAL", run1 + "/FLOWAC.NAL");
        std::filesystem::copy_file(storageNote + "/expected/FLOWAC.R03", run1 + "/FLOWAC.R03");
        write(run1, "FLOWAC.DPL", read(run1 + "/FLOWAC.DPL") + "END OF THE LIST, NOT READ\n");
        std::map<std::string, std::string> inputs;
        for (const char* name : {"FLOWAC.IND", "FLOWAC.DPL", "FLOSYS.IND", "FLOCAN.IND", "FLOWAC.RTS"})
            inputs[name] = read(run1 + "/" + name);
        for (const char* name : {"FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR"})
            inputs[name] = dailyFrom(read(run1 + "/" + name), 2011196, 2011203);
        std::string ald, alr, alm;
        std::istringstream nal(read(run1 + "/FLOWAC.NAL"));
        for (std::string line; std::getline(nal, line);) {
            if (line.substr(9, 7) != "2011199") continue;
            const std::string id = line.substr(0, 8);
            if (line[8] == 'D') ald += id + " 2011199" + line.substr(36, 20) + "\n";
            if (line[8] == 'R') alr += id + " 2011199" + line.substr(16, 10) + "\n";
            if (line[8] == 'M') alm += line + "\n";
        }
        inputs["FLOWAC.ALD"] = ald;
        inputs["FLOWAC.ALR"] = alr;
        inputs["FLOWAC.ALM"] = alm;
        const flowacct::RunOnTexts r = flowacct::runOnTexts(network::currentProfile, inputs, "N\n");
        if (r.status != 0) throw std::runtime_error("run 2 stopped: " + r.standardError);
        run2 = tempDir();
        for (const auto& [name, text] : inputs) write(run2, name, text);
        for (const auto& [name, text] : r.files) write(run2, name, text);
        write(run2, "answers", "N\n");
    }
};

// A value of a results file's record: its number `value` (1-5) of the record `id`+`type` on `key`.
double recordValue(const std::string& nal, const std::string& id, int key, int value) {
    std::istringstream in(read(nal));
    for (std::string line; std::getline(in, line);)
        if (line.substr(0, 9) == id && line.substr(9, 7) == std::to_string(key))
            return std::stod(line.substr(16 + 10 * static_cast<std::size_t>(value - 1), 10));
    throw std::runtime_error(id + " of " + std::to_string(key) + " is not in " + nal);
}

}  // namespace

// Both runs re-run and joined: the priority cut, the rights and the canals over the whole
// season, figures checked against the two results files.
TEST(View, TwoRunsReRunAreOneSeason) {
    const TwoRuns runs;
    const std::string nal1 = runs.run1 + "/FLOWAC.NAL", nal2 = runs.run2 + "/FLOWAC.NAL";
    view::Season season = view::readResults(std::vector<std::string>{nal1, nal2});
    view::readControl(season, runs.run2 + "/FLOWAC.IND");
    view::readDiversionList(season, runs.run2 + "/FLOWAC.DPL");
    season.sources[0].folder = runs.run1;
    season.sources[0].answers = view::answersOf(runs.run1);
    season.sources[1].folder = runs.run2;
    season.sources[1].answers = view::answersOf(runs.run2);
    view::rerun(season, 0);
    EXPECT_FALSE(season.rerun);  // run 2 not yet
    view::rerun(season, 1);
    ASSERT_TRUE(season.rerun);
    ASSERT_EQ(season.days.size(), 10u);
    EXPECT_EQ(season.sources[1].used, (std::vector<int>{2011200, 2011201, 2011202, 2011203}));

    // The priority cut: reaches 1 and 2 cut at the 1900 right on every day of both runs, reach 3
    // never cut: no step at the join (the results' F records carry 1905-06-01 on reach 3, the
    // date of the last right, which every day of both runs served).
    for (int reach : {1, 2, 3}) {
        SCOPED_TRACE(reach);
        const std::map<int, int> cut = view::priorityByDay(season, reach);
        ASSERT_EQ(cut.size(), 10u);
        for (const auto& [key, date] : cut) EXPECT_EQ(date, reach == 3 ? 0 : 19000101) << key;
        EXPECT_TRUE(view::priorityChanges(season, reach).empty());
    }

    // The rights over both runs: ten days in season each. ALDER CANAL's two rights took its
    // natural flow, what it diverted less its storage (D values 1 and 2), on each of the ten
    // days: 12 cfs under the 1865 right, the rest under the 1900 right, part of its 20 cfs.
    ASSERT_EQ(season.rights.size(), 7u);
    double alderNatural = 0;
    for (int key : season.days) {
        const std::string& nal = key <= 2011199 ? nal1 : nal2;
        alderNatural += (recordValue(nal, "13190100D", key, 1) - recordValue(nal, "13190100D", key, 2)) * 1.9835;
    }
    const view::RightSeason& r1865 = season.rights[0];
    const view::RightSeason& r1900 = season.rights[5];
    EXPECT_EQ(r1865.daysInSeason, 10);
    EXPECT_EQ(r1865.fullDays, 10);
    EXPECT_NEAR(r1865.takenAf, 12 * 10 * 1.9835, 0.05);
    EXPECT_EQ(r1900.partDays, 10);
    EXPECT_EQ(r1900.firstShort, 2011194);
    EXPECT_EQ(r1900.lastShort, 2011203);
    EXPECT_NEAR(r1865.takenAf + r1900.takenAf, alderNatural, 10 * 0.05 * 1.9835);
    // The fill right of the full storage right 6: in season, asking nothing; never "full".
    EXPECT_EQ(season.rights[4].fullDays, 0);
    EXPECT_EQ(season.rights[4].notAskingDays, 10);
    EXPECT_EQ(season.rights[6].nothingDays, 10);

    // The canals: run 2 counts its diversions to date from 19 July; the season's figure goes on
    // from run 1's of 18 July.
    const double run1Alder = recordValue(nal1, "13190100D", 2011199, 5);
    const double run2Alder = recordValue(nal2, "13190100D", 2011203, 5);
    EXPECT_LT(run2Alder, run1Alder);  // the restart that the page must not show
    const view::ResultRecord* lastAlder = nullptr;
    for (const view::ResultRecord& r : season.records)
        if (r.id == 13190100 && r.type == 'D') lastAlder = &r;
    ASSERT_NE(lastAlder, nullptr);
    EXPECT_EQ(lastAlder->dateKey, 2011203);
    EXPECT_NEAR(lastAlder->seasonDiverted, run1Alder + run2Alder, 1e-9);
    const std::string canals = view::canalsPage(season);
    EXPECT_NE(canals.find("To 2011-07-22: diverted " + tools::oneDecimal(run1Alder + run2Alder) + " AF in the season"),
              std::string::npos);

    // The overdrawn accounts: CEDAR CANAL's storage remaining is below zero from 17 July (-19.0
    // AF) to the end, 6 days, lowest on the last day; DELTA DITCH's (16.7 AF left on 18 July, 7
    // cfs of storage a day) from 20 July (16.7 - 13.9 - 13.9 = -11.1) on, 3 days.
    const std::vector<view::Overdrawn> overdrawn = view::overdrawnAccounts(season);
    ASSERT_EQ(overdrawn.size(), 2u);
    EXPECT_EQ(overdrawn[0].divNumber, 13195000);
    EXPECT_EQ(overdrawn[0].first, 2011198);
    EXPECT_EQ(overdrawn[0].days, 6);
    EXPECT_EQ(overdrawn[0].lowestDay, 2011203);
    EXPECT_DOUBLE_EQ(overdrawn[0].lowest, recordValue(nal2, "13195000D", 2011203, 4));
    EXPECT_EQ(overdrawn[1].divNumber, 13207000);
    EXPECT_EQ(overdrawn[1].first, 2011201);
    EXPECT_EQ(overdrawn[1].days, 3);
    EXPECT_NEAR(recordValue(nal2, "13207000D", 2011201, 4), -11.1, 0.15);
    EXPECT_NE(canals.find("CEDAR CANAL (13195000)</a> <strong class=\"overdrawn\">overdrawn</strong>"), std::string::npos);
    EXPECT_NE(canals.find("2 overdrawn storage accounts"), std::string::npos);
    const std::string page = view::seasonPage(season, {});
    EXPECT_NE(page.find("<h2>Overdrawn storage accounts</h2>"), std::string::npos);
    EXPECT_NE(page.find("<td>13195000</td><td>CEDAR CANAL</td><td>6</td><td>2011-07-17</td><td>2011-07-22</td>"),
              std::string::npos);
    // Which days came from which run, and that every run was re-run.
    EXPECT_NE(page.find("<td>2</td><td>" + nal2 + "</td><td>2011-07-19 to 2011-07-22</td><td>-</td><td>" + runs.run2 +
                        "</td>"),
              std::string::npos);
    EXPECT_NE(page.find("10 days accounted in 2 results files, every run re-run."), std::string::npos);
}

// The day's call of 18 July in the storage note's case, worked out by hand from its README and
// its results: ALDER CANAL diverts 28.0 cfs (0.1 of it storage), so its 1865 right takes its 12
// cfs and the 1900 right the 15.9 left; CEDAR CANAL's 1870 right takes its 6 cfs (15.0 diverted,
// 9.0 storage), its 1905 right nothing; DELTA DITCH's 1870 right its 4 cfs (11.0, 7.0); the 1880
// right of storage right 4 accrues 80 cfs; the 1882 right of the full storage right 6 asks for
// nothing, senior to the 1900 date served on its reach.
TEST(View, TheDaysCallListsEveryRightInPriorityOrderWithItsState) {
    view::Season season = view::readResults(storageNote + "/expected/FLOWAC.NAL");
    view::readControl(season, storageNote + "/FLOWAC.IND");
    view::readDiversionList(season, storageNote + "/FLOWAC.DPL");
    season.callDay = 2011199;
    view::rerun(season, storageNote, view::answersOf(storageNote));
    struct Expected {
        int right, date;
        const char* name;
        double taken;
        const char* state;
    } expected[] = {
        {1, 18650315, "ALDER CANAL", 12.0, "in priority"},     {2, 18700401, "CEDAR CANAL", 6.0, "in priority"},
        {3, 18700401, "DELTA DITCH", 4.0, "in priority"},      {4, 18800601, "LOWER LAKE FILL", 80.0, "in priority"},
        {5, 18820101, "LOWER LAKE FILL", 0.0, "in priority"},  {6, 19000101, "ALDER CANAL", 15.9, "part-supplied"},
        {7, 19050601, "CEDAR CANAL", 0.0, "cut"},
    };
    ASSERT_EQ(season.call.size(), std::size(expected));
    const std::string csv = view::callCsv(season);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "date,right,priority_date,diversion,name,reach,type,amount_cfs,asked_cfs,taken_cfs,status,reach_served");
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Expected& e = expected[k];
        SCOPED_TRACE(e.right);
        const view::CallRight& r = season.call[k];
        EXPECT_EQ(r.right, e.right);
        EXPECT_EQ(r.date, e.date);
        EXPECT_EQ(season.divName.at(r.divNumber), e.name);
        EXPECT_NEAR(r.taken, e.taken, 0.05);
        EXPECT_EQ(view::stateWord(r.state), std::string(e.state));
        EXPECT_NE(csv.find("\n2011-07-18," + std::to_string(e.right) + "," + view::isoPriority(e.date) + ","),
                  std::string::npos);
    }
    EXPECT_NE(csv.find(",15.9,part-supplied,1900-01-01\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",20.00,"), std::string::npos);
    EXPECT_EQ(season.callReaches.at(1).date, 19000101);
    const std::string page = view::callPage(season);
    EXPECT_NE(page.find("the call of 2011-07-18 (2011199)"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"cut\"><td>7</td><td>1905-06-01</td><td>13195000</td><td class=\"text\">CEDAR "
                        "CANAL</td>"),
              std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

namespace {

// The command line's exit status, run in folder `dir`, its standard error kept in `said`.
int viewCommand(const std::string& dir, const std::string& args, std::string* said = nullptr) {
    const std::string err = tempDir() + "/stderr";
#ifdef _WIN32  // (cmd: no single quotes, and cd /d to change the drive too)
    const int rc = std::system(("cd /d \"" + dir + "\" && " VIEW_EXE " " + args + " >NUL 2>\"" + err + "\"").c_str());
#else
    const int rc = std::system(("cd '" + dir + "' && " VIEW_EXE " " + args + " >/dev/null 2>'" + err + "'").c_str());
#endif
    if (said) *said = read(err);
#ifdef _WIN32
    return rc;  // the program's exit status itself
#else
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The runs given on the command line: each --run taken (its results file beside it unless the
// results are named), the README's form inside a run folder that holds the run's FLOWAC.R03,
// the day's call, and the refusals, which leave no folder behind.
TEST(View, CommandLineTakesEveryRun) {
    const TwoRuns runs;
    const std::string out = tempDir();
    const std::string both = "--run " + runs.run1 + " --run " + runs.run2 + " ";
    ASSERT_EQ(viewCommand(out, both + "joined"), 0);
    EXPECT_EQ(namesIn(out + "/joined"), (std::vector<std::string>{"canals.html", "diversions.csv", "reaches.csv",
                                                                   "reservoirs.csv", "rights.csv", "season.html",
                                                                   "system.csv"}));
    const std::string rights = read(out + "/joined/rights.csv");
    EXPECT_NE(rights.find("\n1,1865-03-15,12.00,0,13190100,ALDER CANAL,1,10,10,0,0,0,,,"), std::string::npos) << rights;
    // Diverted to date: run 2's own figure, then the season's, and the run of the day.
    const std::string nal1 = runs.run1 + "/FLOWAC.NAL", nal2 = runs.run2 + "/FLOWAC.NAL";
    const std::string own = tools::oneDecimal(recordValue(nal2, "13190100D", 2011200, 5));
    const std::string joined = tools::oneDecimal(recordValue(nal1, "13190100D", 2011199, 5) +
                                                 recordValue(nal2, "13190100D", 2011200, 5));
    EXPECT_NE(read(out + "/joined/diversions.csv").find(",diverted_to_date_af,season_diverted_to_date_af,run\n"),
              std::string::npos);
    EXPECT_NE(read(out + "/joined/diversions.csv").find("," + own + "," + joined + ",2\n"), std::string::npos);
    // Inside the run folder, which holds the FLOWAC.R03 the run wrote.
    ASSERT_TRUE(std::filesystem::exists(runs.run1 + "/FLOWAC.R03"));
    std::string said;
    EXPECT_EQ(viewCommand(runs.run1, "--run . FLOWAC.NAL " + out + "/inside", &said), 0) << said;
    EXPECT_TRUE(std::filesystem::exists(out + "/inside/rights.csv"));
    // A results file with neither --control nor --run: the names and the lowest reach from the
    // control file and the diversion list beside it (the list's trailing line left unread).
    EXPECT_EQ(viewCommand(runs.run1, "FLOWAC.NAL " + out + "/beside", &said), 0) << said;
    EXPECT_NE(read(out + "/beside/diversions.csv").find(",ALDER CANAL,"), std::string::npos);
    // The day's call, of the last day by default.
    ASSERT_EQ(viewCommand(out, both + "--day latest call"), 0);
    EXPECT_EQ(namesIn(out + "/call"), (std::vector<std::string>{"call-2011-07-22.csv", "call-2011-07-22.html"}));
    EXPECT_EQ(viewCommand(out, both + "--day 2011-07-18 call18"), 0);
    EXPECT_NE(read(out + "/call18/call-2011-07-18.csv").find(",15.9,part-supplied,1900-01-01\n"), std::string::npos);
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"--run " + runs.run2 + " " + runs.run1 + "/FLOWAC.NAL " + runs.run2 + "/FLOWAC.NAL x", 2,
         "2 results files and 1 --run: give each run's folder with --run"},
        {"--answers " + runs.run2 + "/answers --run " + runs.run2 + " x", 2, "give it after the --run DIR"},
        {"--day latest " + runs.run1 + "/FLOWAC.NAL x", 2, "--day needs --run"},
        {both + "--day 2011-13-01 x", 2, "--day 2011-13-01: not a date"},
        {both + "--day 2011-07-01 x", 1, "2011-07-01 (2011182) is not a day of the results (they hold 2011-07-13 to 2011-07-22)"},
        {"--run " + runs.run2 + " --run " + runs.run1 + " x", 1, "give the runs in date order"},
        {both + "joined", 1, "joined: exists already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::vector<std::string> before = namesIn(out);
        EXPECT_EQ(viewCommand(out, c.args, &said), c.status);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(namesIn(out), before);  // nothing made, nothing beside
    }
    // A re-run that fails after the reading: no folder, and nothing left beside it.
    write(runs.run2, "answers", "Y\nY\nY\n");
    EXPECT_EQ(viewCommand(out, both + "failed", &said), 1);
    EXPECT_NE(said.find("not the run of these results"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(out + "/failed"));
    for (const std::string& name : namesIn(out)) EXPECT_EQ(name.find("failed"), std::string::npos) << name;
}

// Names from the files as they go into the pages and the CSV files: bytes that are not UTF-8
// replaced, a comma quoted; one colour for each series in every chart; the lowest reach only
// from a control file.
TEST(View, TextFromFilesAndColoursAcrossCharts) {
    const std::string dir = tempDir();
    view::Season season = view::readResults(write(dir, "FLOWAC.NAL", results));
    view::readDiversionList(season, write(dir, "FLOWAC.DPL",
                                          "  13190100         1  0  ALDER\xff\xfe" "CANAL\n"
                                          "  13195000         4  0  BIRCH, DITCH\n"
                                          "(the list ends above)\n"));
    EXPECT_EQ(season.divName.at(13190100), "ALDER\xEF\xBF\xBD\xEF\xBF\xBD" "CANAL");
    EXPECT_EQ(view::validText("a\xC3\xA9z\xC3"), "a\xC3\xA9z\xEF\xBF\xBD");   // a cut sequence
    EXPECT_EQ(view::validText("\xC0\xAF\xED\xA0\x80"), std::string() +
                                                           "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    const std::string page = view::seasonPage(season, {1, 10});
    const std::string canals = view::canalsPage(season);
    for (const std::string* p : {&page, &canals})
        for (char c : *p) ASSERT_NE(static_cast<unsigned char>(c), 0xFF);
    const std::vector<view::ViewFile> csv = view::csvFiles(season);
    EXPECT_NE(csv[0].text.find(",\"BIRCH, DITCH\","), std::string::npos) << csv[0].text;
    // The lowest reach: not guessed without the control file.
    EXPECT_EQ(season.lowestReach, 0);
    EXPECT_NE(view::seasonPage(season, {}).find("The lowest reach is not known without the run's control file"),
              std::string::npos);
    // Natural flow has one colour in both reach charts, actual flow another.
    auto coloursOf = [&](const std::string& name) {
        std::set<std::string> colours;
        const std::string tag = "\"><title>" + name + "</title></polyline>";
        for (std::size_t at = 0; (at = page.find(tag, at)) != std::string::npos; at += tag.size()) {
            const std::size_t points = page.rfind("\" points=\"", at);
            const std::size_t stroke = page.rfind("stroke=\"", points);
            colours.insert(page.substr(stroke + 8, points - stroke - 8));
        }
        return colours;
    };
    const std::set<std::string> natural = coloursOf("natural flow"), actual = coloursOf("actual flow");
    EXPECT_EQ(natural.size(), 1u);
    EXPECT_EQ(actual.size(), 1u);
    EXPECT_NE(natural, actual);
    EXPECT_EQ(coloursOf("storage right 1").count(*natural.begin()), 0u);  // another series, another colour
    // The compact view of the cut above the per-reach charts, which fold away.
    EXPECT_LT(page.find("class=\"chart cut-overview\""), page.find("<details class=\"reach\">"));
    // A reach of kind 2 (the accounting leaves it out) is left out of the priority cut.
    season.reachesLeftOut = {10};
    EXPECT_EQ(view::defaultReaches(season), (std::vector<int>{1}));
    const std::string without = view::seasonPage(season, {});
    EXPECT_NE(without.find("Reach 10 (kind 2 in the control file) takes no part"), std::string::npos);
    EXPECT_EQ(without.find("<title>reach 10, "), std::string::npos);
}
