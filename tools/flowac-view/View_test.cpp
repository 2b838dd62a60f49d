// flowac-view on a small results file whose figures are known: the CSV rows and the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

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

std::string tempDir() {
    char tmpl[] = "/tmp/view-test-XXXXXX";
    return mkdtemp(tmpl);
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
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    view::writeCsv(season, out);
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
