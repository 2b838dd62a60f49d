// The whole program in a working directory: files that must exist or must not, the pause of
// the current build and its absence in the legacy build, an unreadable field, a complete run.
#include "flowacct/driver/Driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

#include "flowacct/output/DailyReport.h"
#include "platform/Console.h"
#include "platform/RunDate.h"
#include "tests/TextLines.h"
#include "tests/flowacct/Fixture.h"

namespace flowacct {
namespace {

namespace fs = std::filesystem;
using testing::TestConsole;
using testing::WorkingSet;

// A fresh working directory holding the working set; the program runs in it.
class WorkingDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/flowacct-program-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        home_ = fs::current_path();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void put(const WorkingSet& w) {
        for (const auto& [name, text] : w.files()) write(name, text);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    std::string read(const std::string& name) {
        std::ifstream f(dir_ / name, std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        return testtext::linuxLineEnds(t.str());
    }
    // The file's bytes as they stand (CR LF on Windows).
    std::string bytes(const std::string& name) {
        std::ifstream f(dir_ / name, std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        return t.str();
    }
    bool has(const std::string& name) { return fs::exists(dir_ / name); }

    int runIn(const network::Profile& p, const std::string& answers) {
        TestConsole console(answers);
        fs::current_path(dir_);
        const int status = run(p, console.console());
        fs::current_path(home_);
        shown_ = console.shown();
        return status;
    }

    fs::path dir_, home_;
    std::string shown_;
};

const std::string pausePrompt = " PRESS ENTER TO CONTINUE\n";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(WorkingDirectory, MissingInputCreatesNothing) {
    put(WorkingSet{});
    fs::remove(dir_ / "FLOWAC.HSR");
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 1);
    EXPECT_EQ(shown_, " FILE FLOWAC.HSR NOT FOUND\n");
    EXPECT_FALSE(has("FLOWAC.RPT"));
    EXPECT_FALSE(has("FLOWAC.NAL"));
}

TEST_F(WorkingDirectory, ExistingOutputIsLeftUntouched) {
    put(WorkingSet{});
    write("FLOWAC.NAL", "EARLIER RESULTS\n");
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 1);
    EXPECT_EQ(shown_, " FILE FLOWAC.NAL ALREADY EXISTS\n");
    EXPECT_EQ(read("FLOWAC.NAL"), "EARLIER RESULTS\n");
    EXPECT_FALSE(has("FLOWAC.RPT"));
}

TEST_F(WorkingDirectory, ExistingFileOfAFurtherStreamIsRefusedWhenTheStreamsAreRead) {
    WorkingSet w;
    w.reportStreams = {2, 3, 0};
    put(w);
    write("FLOWAC.R03", "EARLIER REPORT\n");
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 1);
    EXPECT_TRUE(endsWith(shown_, "Y/N:  FILE FLOWAC.R03 ALREADY EXISTS\n"));
    EXPECT_EQ(read("FLOWAC.R03"), "EARLIER REPORT\n");
    EXPECT_EQ(read("FLOWAC.RPT"), "");
}

// The pause of the current build; the legacy build never pauses.
TEST_F(WorkingDirectory, StopsWithAndWithoutThePause) {
    struct Case {
        const char* what;
        std::string control;  // replaces FLOWAC.IND when not empty
        std::string hsf;      // replaces FLOWAC.HSF when not empty
        int status;
        bool pause;
        std::string reportEnd;
    };
    const Case cases[] = {
        {"empty control file", "\n", "", 1, true, ""},
        {"flow of another day", "", "13185000 2011150    100\n13186000 2011149    200\n", 1, true,
         "1 FLOW STATION NUMBER  13186000WRONG DATE FOR DAY   2011150\n"},
    };
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        for (const Case& c : cases) {
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            WorkingSet w;
            if (p == &network::legacyProfile) {
                w.runControl[10] = 6;
                w.runControl[13] = 24;
            }
            put(w);
            if (!c.control.empty()) write("FLOWAC.IND", c.control == "\n" ? "" : c.control);
            if (!c.hsf.empty()) write("FLOWAC.HSF", c.hsf);
            EXPECT_EQ(runIn(*p, "N\n"), c.status) << c.what;
            const bool paused = endsWith(shown_, pausePrompt);
            EXPECT_EQ(paused, c.pause && p->pauses) << c.what << " " << p->version;
            EXPECT_TRUE(endsWith(read("FLOWAC.RPT"), c.reportEnd)) << c.what;
        }
    }
}

TEST_F(WorkingDirectory, UnreadableFieldStopsNamingFileLineColumnsAndText) {
    WorkingSet w;
    w.other["FLOWAC.RTS"] = "  1870 1 1          1.000  13190100\n  1880 1 1          2.O00  13190200\n";
    put(w);
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 1);
    EXPECT_FALSE(endsWith(shown_, pausePrompt));
    EXPECT_EQ(read("FLOWAC.RPT"), " ERROR READING FLOWAC.RTS LINE 2 COLUMNS 16-25: \"     2.O00\" IS NOT A VALID F10.3 FIELD\n");
}

TEST_F(WorkingDirectory, ListingOnlyRunEndsWithThePauseAndStatus0) {
    WorkingSet w;
    w.runControl[7] = 2;  // rightsListing
    put(w);
    fs::remove(dir_ / "FLOWAC.HSF");
    write("FLOWAC.HSF", "NOT READ\n");
    EXPECT_EQ(runIn(network::currentProfile, ""), 0);
    EXPECT_TRUE(endsWith(shown_, "Y/N:  PRESS ENTER TO CONTINUE\n"));
    std::vector<std::string> l = testing::lines(read("FLOWAC.RPT"));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[5], "             1   ALDER CANAL            JAN  1,1870      1.000    REACH 1 ABOVE GAUGE     ");
    EXPECT_EQ(read("FLOWAC.NAL"), "");
}

// Five measured days: day 5 is accounted, reported and written to the results file.
TEST_F(WorkingDirectory, CompleteRunOfFiveDays) {
    WorkingSet w;
    w.runControl[16] = 20;  // resultsListingLimit
    put(w);
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 0);
    EXPECT_TRUE(endsWith(shown_, "Y/N:  PRESS ENTER TO CONTINUE\n"));
    // One record per diversion, reservoir and reach, and the three system records.
    std::vector<std::string> nal = testing::lines(read("FLOWAC.NAL"));
    ASSERT_EQ(nal.size(), 2u + 1u + 2u + 3u);
    EXPECT_EQ(nal[0].substr(0, 16), "13190100D2011154");
    EXPECT_EQ(nal[7].substr(0, 16), "99999903M2011154");
    const std::string rpt = read("FLOWAC.RPT");
    EXPECT_NE(rpt.find("(VER 1.9PC)  - JUN  3, 2011"), std::string::npos);
    EXPECT_EQ(rpt.find("PROJECTED"), std::string::npos);
}

// The run summary counts the daily values repaired, each once, and not the key diversions that
// are not in the list (the working set's list holds none of them; the report names them).
TEST_F(WorkingDirectory, TheSummaryCountsRepairsOnly) {
    WorkingSet w;
    w.other["FLOWAC.HSD"].replace(w.other["FLOWAC.HSD"].find("2011152     10"), 14, "20111529000000");
    put(w);
    platform::StandardErrorCapture err;
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 0);
    const std::string rpt = read("FLOWAC.RPT");
    EXPECT_NE(rpt.find(" NO DIVERSION NUMBER FOUND FOR"), std::string::npos);
    EXPECT_NE(rpt.find(" DIVERSION NUMBER  13190100     HAS FLOW GREATER THAN 9000000 ON DAY   2011152"), std::string::npos);
    EXPECT_NE(err.text().find("FLOWACPC: 1 daily value repaired, the report says which\n"), std::string::npos)
        << err.text();
}

// A diversion of reach 0 has no reach: the run accepts it, the diversion keeps a zero day's
// diversion, and both listings show blanks for its reach name (both builds).
TEST_F(WorkingDirectory, DiversionWithoutAReach) {
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        WorkingSet w;
        if (p == &network::legacyProfile) {
            w.runControl[10] = 6;
            w.runControl[13] = 24;
        }
        w.runControl[7] = 1;   // rightsListing
        w.runControl[11] = 1;  // partyListing
        w.other["FLOWAC.DPL"] = "  13190100         1  0  ALDER CANAL\n  13190200         0  0  BIRCH DITCH\n";
        put(w);
        ASSERT_EQ(runIn(*p, "N\n"), 0) << p->version;
        const std::string rpt = read("FLOWAC.RPT");
        EXPECT_NE(rpt.find("\n             2   BIRCH DITCH            JAN  1,1880      2.000    " + std::string(24, ' ') + "\n"),
                  std::string::npos)
            << p->version;
        EXPECT_NE(rpt.find("\n            13190200  BIRCH DITCH             18800101       2.000   " +
                           std::string(24, ' ') + "\n"),
                  std::string::npos)
            << p->version;
        std::vector<std::string> nal = testing::lines(read("FLOWAC.NAL"));
        ASSERT_GE(nal.size(), 2u);
        EXPECT_EQ(nal[0].substr(16, 10), "      10.0") << p->version;  // reach 1: as measured
        EXPECT_EQ(nal[1].substr(0, 26), "13190200D2011154       0.0") << p->version;
    }
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Ten measured days and three projected ones; streams 2, 3 and none, shortReportDays 2.
TEST_F(WorkingDirectory, ProjectedDaysAndTheShortReportStream) {
    WorkingSet w;
    w.runControl[17] = 3;  // projectedDays
    w.runControl[18] = 2;  // shortReportDays
    w.reportStreams = {2, 3, 0};
    std::string hsf, hsd, hsr;
    for (int d = 150; d < 160; ++d) {
        const std::string date = " 2011" + std::to_string(d);
        hsf += "13185000" + date + "    100\n13186000" + date + "    200\n";
        hsd += "13190100" + date + "     10\n13190200" + date + "     20\n";
        hsr += "13190000" + date + "  50000   -0.2\n";
    }
    w.other["FLOWAC.HSF"] = hsf;
    w.other["FLOWAC.HSD"] = hsd;
    w.other["FLOWAC.HSR"] = hsr;
    put(w);
    EXPECT_EQ(runIn(network::currentProfile, "N\n"), 0);
    const std::string heading = "WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING";
    const std::string rpt = read("FLOWAC.RPT"), r03 = read("FLOWAC.R03");
    EXPECT_EQ(count(rpt, heading), 9u);  // days 5 to 13: the lead-in days have no pages
    EXPECT_EQ(count(rpt, "(PROJECTED)"), 3u);
    EXPECT_EQ(count(rpt, "(VER 1.9PC)  - JUN 11, 2011   (PROJECTED)"), 1u);  // day 13, 2011162
    EXPECT_EQ(count(r03, heading), 5u);  // days 9 to 13
    EXPECT_EQ(count(r03, "(PROJECTED)"), 3u);
    EXPECT_EQ(count(r03, "(VER 1.9PC)  - JUN  7, 2011 "), 1u);  // day 9, 2011158
    // Results only for the measured accounted days 5 to 10.
    std::vector<std::string> nal = testing::lines(read("FLOWAC.NAL"));
    ASSERT_EQ(nal.size(), 6u * 8u);
    EXPECT_EQ(nal.back().substr(0, 16), "99999903M2011159");
}

// The whole run on texts (runOnTexts) leaves, byte for byte, the files, status, console and
// standard error of the program's run in a directory: normal runs with further streams,
// projected days and the results listing, the stops of a reader, of a file missing and of the
// driver's own checks, a listing-only run; both builds.
TEST_F(WorkingDirectory, RunOnTextsIsTheProgramsRun) {
    struct Case {
        const char* what;
        std::function<void(WorkingSet&)> change;
        std::string answers;
    };
    const Case cases[] = {
        {"five days, listing of the results", [](WorkingSet& w) { w.runControl[16] = 20; }, "N\n"},
        {"streams 2 and 3, projected days",
         [](WorkingSet& w) {
             w.runControl[17] = 3;
             w.runControl[18] = 2;
             w.reportStreams = {2, 3, 0};
         },
         "N\n"},
        {"listing only", [](WorkingSet& w) { w.runControl[16] = 1; }, ""},
        {"unreadable field", [](WorkingSet& w) { w.other["FLOWAC.HSF"].replace(19, 4, " 1x0"); }, "N\n"},
        {"rights out of order",
         [](WorkingSet& w) {
             w.other["FLOWAC.RTS"] = "  1880 1 1          1.000  13190100\n  1870 1 1          2.000  13190200\n";
         },
         "N\n"},
        {"a file missing", [](WorkingSet& w) { w.other.erase("FLOWAC.ALR"); }, "N\n"},
    };
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        for (const Case& c : cases) {
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            WorkingSet w;
            if (p == &network::legacyProfile) {
                w.runControl[10] = 6;
                w.runControl[13] = 24;
            }
            c.change(w);
            put(w);
            std::string standardError;
            int status;
            {
                platform::StandardErrorCapture e;
                status = runIn(*p, c.answers);
                standardError = e.text();
            }
            std::map<std::string, std::string> left;
            for (const auto& entry : fs::directory_iterator(dir_)) {
                const std::string name = entry.path().filename().string();
                if (!w.files().count(name)) left[name] = bytes(name);
            }
            const RunOnTexts r = runOnTexts(*p, w.files(), c.answers);
            EXPECT_EQ(r.status, status) << c.what << " " << p->version;
            EXPECT_EQ(r.console, shown_) << c.what;
            EXPECT_EQ(r.standardError, standardError) << c.what;
            EXPECT_EQ(r.files, left) << c.what << " " << p->version;
            std::string summary;
            for (const std::string& line : r.summary) summary += line + "\n";
            EXPECT_TRUE(endsWith(standardError, summary)) << c.what;
        }
    }
}

// A run on texts keeps the repaired values, the reader's problem it stopped on and, where asked,
// every take; the date given shows in the headings whatever SOURCE_DATE_EPOCH says.
TEST(RunOnTexts, ProblemsTakesAndTheRunDate) {
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    WorkingSet w;
    const RunOnTexts plain = runOnTexts(network::currentProfile, w.files(), "N\n", platform::Date{2030, 2, 3}, true);
    ASSERT_EQ(plain.status, 0);
    EXPECT_NE(plain.files.at("FLOWAC.RPT").find(output::runDateText({2030, 2, 3})), std::string::npos);
    EXPECT_EQ(plain.files.at("FLOWAC.RPT").find(output::runDateText(platform::runDate())), std::string::npos);
    EXPECT_FALSE(plain.stop);
    // a table of days by rights, told on the one day accounted only
    ASSERT_GE(plain.takes.days, 5);
    ASSERT_GT(plain.takes.rights, 0);
    int told = 0;
    for (int day = 1; day <= plain.takes.days; ++day)
        for (int right = 1; right <= plain.takes.rights; ++right)
            if (plain.takes.told[plain.takes.at(day, right)]) {
                EXPECT_EQ(day, 5);
                ++told;
            }
    EXPECT_GT(told, 0);
    // every take told; the outputs as without them
    EXPECT_EQ(runOnTexts(network::currentProfile, w.files(), "N\n", platform::Date{2030, 2, 3}).files, plain.files);

    WorkingSet bad;
    bad.other["FLOWAC.HSF"].replace(19, 4, " 1x0");
    const RunOnTexts stopped = runOnTexts(network::currentProfile, bad.files(), "N\n");
    EXPECT_EQ(stopped.status, 1);
    ASSERT_TRUE(stopped.stop);
    EXPECT_EQ(stopped.stop->file, "FLOWAC.HSF");
    EXPECT_EQ(stopped.stop->line, 1);
}

// Without reports a run lays out no file; its status, stop, problems, results and takes are the
// full run's, value for value.
TEST(RunOnTexts, WithoutReportsTheFullRunsResultsAndTakes) {
    WorkingSet w, bad;
    bad.other["FLOWAC.HSF"].replace(19, 4, " 1x0");
    for (const WorkingSet* set : {&w, &bad}) {
        const std::map<std::string, std::string> texts = set->files();
        const std::map<std::string, std::string_view> views(texts.begin(), texts.end());
        const platform::Date date{2030, 2, 3};
        const RunOnTexts full = runOnTexts(network::currentProfile, views, "N\n", date, true, RunOnTexts{});
        const RunOnTexts bare = runOnTexts(network::currentProfile, views, "N\n", date, true, RunOnTexts{}, false);
        EXPECT_TRUE(bare.files.empty());
        EXPECT_FALSE(full.files.empty());
        EXPECT_EQ(bare.status, full.status);
        EXPECT_EQ(bare.console, full.console);
        ASSERT_EQ(bare.stop.has_value(), full.stop.has_value());
        if (full.stop) {
            EXPECT_EQ(bare.stop->message, full.stop->message);
        }
        ASSERT_EQ(bare.warnings.size(), full.warnings.size());
        ASSERT_EQ(bare.results.size(), full.results.size());
        for (std::size_t k = 0; k < full.results.size(); ++k) {
            const output::ResultValues &a = bare.results[k], &b = full.results[k];
            EXPECT_EQ(std::tie(a.type, a.id, a.dateKey, a.count), std::tie(b.type, b.id, b.dateKey, b.count)) << k;
            for (int v = 0; v < 5; ++v) EXPECT_EQ(a.value[v], b.value[v]) << k;
        }
        EXPECT_EQ(bare.takes.taken, full.takes.taken);
        EXPECT_EQ(bare.takes.asked, full.takes.asked);
        EXPECT_EQ(bare.takes.limit, full.takes.limit);
        EXPECT_EQ(bare.takes.told, full.takes.told);
    }
    EXPECT_GT(runOnTexts(network::currentProfile, w.files(), "N\n").results.size(), 0u);
}

}  // namespace
}  // namespace flowacct
