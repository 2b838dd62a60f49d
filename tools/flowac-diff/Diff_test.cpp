// flowac-diff on small results files whose differences are known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "Diff.h"

namespace {

// Three days (1 to 3 June 2012) of two diversions, one reservoir, reaches 1 and 10.
std::string day(int key, double birch, int priority10) {
    char b[16], p[16];
    // The numbers are printed ten wide because the records are read by column; a shorter number
    // must not shift the fields behind it.
    std::snprintf(b, sizeof b, "%10.1f", birch);
    std::snprintf(p, sizeof p, "%10d", priority10);
    // The key is the year and the day of the year. In the leap year 2012, 31 + 29 + 31 + 30 + 31 =
    // 152 days come before June, so 2012153 is 1 June.
    const std::string k = std::to_string(key);
    return "13190100D" + k + "      10.0       4.0      27.9     192.1      19.8\n" +
           "13195000D" + k + b + "       2.0      44.0     396.0      23.8\n" +
           "13190000R" + k + "      26.4       9.5       0.0       9.0   50500.0\n" +
           "13185000F" + k + "     115.0     114.0     101.0     114.0  19100704\n" +
           "13210050F" + k + "     205.0     274.4      53.1      10.0" + p + "\n" +
           "99999901M" + k + "     199.9       2.5       3.5       4.5       5.5\n" +
           "99999902M" + k + "       6.5       7.5\n" +
           "99999903M" + k + "      61.0     118.8     117.3     211.4      14.0\n";
}

// Only the second diversion on days two and three and the priority date of reach 10 on day three
// can vary, so two seasons differ just where their arguments do.
std::string season(double birch2, double birch3, int priority3 = 18650315) {
    return day(2012153, 12.0, 18650315) + day(2012154, birch2, 18650315) + day(2012155, birch3, priority3);
}

// mkdtemp writes the final name over the X characters, which is why it is given the string's own
// buffer and not a constant.
std::string tempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "diff-test-XXXXXX").string();
    return mkdtemp(pattern.data());
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before the path is returned. Binary mode keeps the line ends as given, which the CR LF case
// relies on. An existing file is replaced.
std::string write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Runs the built program with its output thrown away and gives back its exit status.
int run(const std::string& args) {
    int status = std::system((std::string(DIFF_EXE) + " " + args + " >/dev/null 2>&1").c_str());
#ifdef _WIN32
    return status;  // the program's exit status itself
#else
    // A program that did not exit normally gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace

TEST(Diff, OneDiversionDifferingFromOneDayOnIsAllThatIsNamed) {
    // Run B is 1.5 higher on the second day and 0.5 higher on the third. Both exceed the default
    // tolerance of 0.05, so two days count and the second has the largest difference.
    const diff::Comparison c =
        diff::compareResults("A", season(12.0, 12.0), "B", season(13.5, 12.5), diff::Options{});
    ASSERT_EQ(c.values.size(), 1u) << diff::textReport(c);
    EXPECT_TRUE(c.other.empty()) << diff::textReport(c);
    const diff::ValueDifference& v = c.values[0];
    EXPECT_EQ(v.kind, "diversion");
    EXPECT_EQ(v.id, 13195000);
    EXPECT_EQ(v.value, "divCfs");
    EXPECT_EQ(v.firstDay, 2012154);
    EXPECT_EQ(v.days, 2);
    EXPECT_DOUBLE_EQ(v.largest, 1.5);
    EXPECT_EQ(v.largestDay, 2012154);
    EXPECT_EQ(diff::textReport(c),
              "diversion 13195000 divCfs: differs on 2 days from 2012-06-02 (2012154); largest 1.5 cfs on 2012-06-02 (2012154) "
              "(12.0 against 13.5)\n");
    // The part up to the first line end is the header row; cutting it off leaves the one data row
    // to compare. The two empty fields after the identifier are the reach and the name.
    EXPECT_EQ(diff::csvReport(c).substr(diff::csvReport(c).find('\n') + 1),
              "diversion,13195000,,,divCfs,cfs,2012-06-02,1.5,2012-06-02,12.0,13.5,2\n");
}

TEST(Diff, DaysOfOneRunOnlyAreNamedAsRangesOfDates) {
    // B has days 156, 157 and 159 in addition. Day 158 is missing, so the first two form a range
    // and the last stands alone.
    const std::string b = season(12.0, 12.0) + day(2012156, 12.0, 18650315) + day(2012157, 12.0, 18650315) +
                          day(2012159, 12.0, 18650315);
    const diff::Comparison c = diff::compareResults("A", season(12.0, 12.0), "B", b, diff::Options{});
    // The extra days give one entry together, and none for the records that stand in them.
    ASSERT_EQ(c.other.size(), 1u) << diff::textReport(c);
    EXPECT_EQ(c.other[0].what, "days only in B: 2012-06-04 to 2012-06-05, 2012-06-07");
}

TEST(Diff, ToleranceAndPriorityDatesInDaysSortedByTheLargest) {
    struct Case {
        // Run B's diversion on the third day; run A has 12.0 there.
        double birch3;
        int priority3;
        // The case with a tolerance of 5.0 shows that it does not cover dates: a priority date one
        // day later is still reported.
        double tolerance;
        std::size_t values;
        // Only the beginning of the report is given. In the last case it also proves the sorting:
        // the 365 days of the reach come before the 2.0 cfs of the diversion, although diversions
        // are compared first.
        const char* firstLine;
    } cases[] = {
        {12.1, 18650315, 0.1, 0, ""},  // within the tolerance
        {12.1, 18650315, 0.05, 1, "diversion 13195000 divCfs: differs on 1 day from 2012-06-03 (2012155); largest 0.1 cfs"},
        {12.1, 18650315, 0.2, 0, ""},
        {12.0, 18650316, 5.0, 1, "reach 10 (gauge 13210050) lastRightDate: differs on 1 day from 2012-06-03 (2012155); largest 1 days"},
        {14.0, 18660315, 0.05, 2, "reach 10 (gauge 13210050) lastRightDate: differs on 1 day from 2012-06-03 (2012155); largest 365 "
                                  "days on 2012-06-03 (2012155) (1865-03-15 against 1866-03-15)"},
    };
    for (const Case& k : cases) {
        diff::Options o;
        o.tolerance = k.tolerance;
        const diff::Comparison c = diff::compareResults("A", season(12.0, 12.0), "B", season(12.0, k.birch3, k.priority3), o);
        EXPECT_EQ(c.values.size(), k.values) << diff::textReport(c);
        // rfind with position 0 can match only at the start, so this is a test for a prefix. The
        // empty text of the cases without differences matches whatever the report is.
        EXPECT_EQ(diff::textReport(c).rfind(k.firstLine, 0), 0u) << diff::textReport(c);
    }
}

TEST(Diff, CommandLineExitsZeroOnTheSameRunOneOnADifferenceTwoOnUsageOrUnreadable) {
    const std::string dir = tempDir();
    const std::string a = write(dir + "/a.nal", season(12.0, 12.0));
    const std::string same = write(dir + "/same.nal", crlf(season(12.0, 12.0)));  // CR LF reads the same
    const std::string other = write(dir + "/b.nal", season(12.0, 13.0));
    std::string bad = season(12.0, 12.0);
    // Puts a letter O in place of a zero. The new text has the same 26 characters, so the columns
    // stay in place and only the number is unreadable.
    bad.replace(bad.find("13190100D2012154      10.0"), 26, "13190100D2012154      1O.0");
    const std::string broken = write(dir + "/broken.nal", bad);
    EXPECT_EQ(run(a + " " + same), 0);
    EXPECT_EQ(run(a + " " + other), 1);
    EXPECT_EQ(run("--csv " + a + " " + other), 1);
    // One operand alone is a usage error; the next line gives a tolerance that is not a number,
    // and the two after it give files that cannot be read.
    EXPECT_EQ(run(a), 2);
    EXPECT_EQ(run("--tolerance x " + a + " " + other), 2);
    EXPECT_EQ(run(a + " " + dir + "/missing.nal"), 2);
    EXPECT_EQ(run(a + " " + broken), 2);
    const std::string msg = dir + "/msg.txt";
    // run() discards the error stream, so the program is started directly here to catch its
    // message in a file.
    std::system((std::string(DIFF_EXE) + " " + a + " " + broken + " 2>" + msg).c_str());
    std::ifstream in(msg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(broken + ":9:"), std::string::npos) << text;
}

TEST(Diff, RunFoldersCompareTheirReportsApartFromTheRunDate) {
    const std::string dir = tempDir();
    for (const char* run : {"/a", "/b"}) mkdir((dir + run).c_str(), 0755);
    // The heading is completed below by a date of eight digits, which is the only thing that
    // differs between the two reports at first.
    const std::string heading = "                           WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER 1.9PC)  - APR  1, 2025                ";
    write(dir + "/a/FLOWAC.NAL", season(12.0, 12.0));
    write(dir + "/b/FLOWAC.NAL", season(12.0, 12.0));
    write(dir + "/a/FLOWAC.RPT", "1\n" + heading + "20231114 \n   1  HEADWATERS      60.\n");
    write(dir + "/b/FLOWAC.RPT", "1\n" + heading + "20240102 \n   1  HEADWATERS      60.\n");
    diff::Comparison c = diff::compare(dir + "/a", dir + "/b", diff::Options{});
    EXPECT_TRUE(c.same()) << diff::textReport(c);
    // A diversion that differs is named from the second folder's diversion list.
    write(dir + "/b/FLOWAC.NAL", season(12.0, 14.0));
    write(dir + "/b/FLOWAC.DPL", "  13190100         1  0  ALDER CANAL\n  13195000         4  0  BIRCH DITCH\n");
    // Only the second folder has a diversion list, and its name for 13195000 must show in both
    // forms of the report.
    c = diff::compare(dir + "/a", dir + "/b", diff::Options{});
    EXPECT_EQ(diff::textReport(c).rfind("diversion 13195000 BIRCH DITCH divCfs: differs on 1 day from 2012-06-03 (2012155)", 0), 0u)
        << diff::textReport(c);
    EXPECT_NE(diff::csvReport(c).find("\ndiversion,13195000,,BIRCH DITCH,divCfs,"), std::string::npos);
    // Makes the results equal again, so that the differences that follow come from the report
    // streams alone.
    write(dir + "/b/FLOWAC.NAL", season(12.0, 12.0));
    write(dir + "/b/FLOWAC.R03", "x\n");
    write(dir + "/a/FLOWAC.RPT", "1\n" + heading + "20231114 \n   1  HEADWATERS      61.\n");
    c = diff::compare(dir + "/a", dir + "/b", diff::Options{});
    // FLOWAC.R03 comes before FLOWAC.RPT because the streams are taken in the order of their names
    // and '0' sorts before 'P'.
    ASSERT_EQ(c.other.size(), 2u) << diff::textReport(c);
    EXPECT_NE(c.other[0].what.find("FLOWAC.R03: only in " + dir + "/b"), std::string::npos) << c.other[0].what;
    EXPECT_NE(c.other[1].what.find("1 line differ, the first at line 3"), std::string::npos) << c.other[1].what;
    EXPECT_NE(diff::csvReport(c).find("\nother,,,,FLOWAC.R03: only in " + dir + "/b,,,,,,,\n"), std::string::npos)
        << diff::csvReport(c);
}
