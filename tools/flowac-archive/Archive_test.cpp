// The season archive on small run folders whose results file the results writer wrote: what
// an add keeps (provenance, records, files once), what it refuses and that a refused or killed
// add leaves the archive as it was, and the export back to the files byte for byte.
#include "Archive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "RunFolder_test.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/ReportHeading.h"
#include "records/Write.h"

namespace archive {
namespace {

namespace fs = std::filesystem;

using namespace archive::testing;

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/archive-test-XXXXXX";
        dir = mkdtemp(tmpl);
        db = dir / "season.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path runFolder(const std::string& name, const std::string& nal) { return testing::runFolder(dir / name, nal); }

    // Everything the archive holds, table by table, as text.
    std::string content() {
        Database d(db.string(), true);
        std::string out;
        Statement tables(d.handle(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (tables.step()) {
            Statement rows(d.handle(), "SELECT * FROM " + tables.text(0) + " ORDER BY rowid");
            out += "[" + tables.text(0) + "]\n";
            while (rows.step()) {
                for (int k = 0; k < rows.columns(); ++k) out += rows.text(k) + "|";
                out += "\n";
            }
        }
        return out;
    }
    long long count(const std::string& sql) {
        Database d(db.string(), true);
        Statement s(d.handle(), sql);
        s.step();
        return s.integer(0);
    }

    fs::path dir, db;
};

TEST_F(ArchiveTest, AddKeepsProvenanceRecordsAndFiles) {
    fs::path run = runFolder("run1", results(3));
    {
        Database d(db.string());
        AddOptions o;
        o.status = 0;
        o.note = "sent in July";
        o.others = true;
        EXPECT_EQ(addRun(d, run.string(), o), 1);
    }
    Database d(db.string(), true);
    RunInfo r = findRun(d, "2011/1");
    EXPECT_EQ(r.run, 1);
    EXPECT_EQ(r.program, "FLOWACPC");
    EXPECT_EQ(r.build, "current");
    EXPECT_EQ(r.version, "1.9PC");
    EXPECT_EQ(r.runDate, "2025-12-31");
    EXPECT_EQ(r.answers, "Y\nY\nY\n\n");
    EXPECT_EQ(r.firstDate, "2011-06-02");
    EXPECT_EQ(r.lastDate, "2011-06-04");
    EXPECT_EQ(r.days, 3);
    EXPECT_EQ(r.status, "0");
    EXPECT_EQ(r.note, "sent in July");
    ASSERT_EQ(r.files.size(), 7u);
    EXPECT_EQ(r.files[0].name, "FLOWAC.DPL");
    EXPECT_EQ(r.files[0].role, "input");
    EXPECT_EQ(r.files[0].sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(r.files[6].name, "view/season.html");
    // The records by their named columns.
    EXPECT_EQ(count("SELECT COUNT(*) FROM diversion WHERE run = 1"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM system WHERE run = 1"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reach WHERE run = 1 AND dateKey = 2011154"), 2);
    EXPECT_EQ(count("SELECT CAST(divCfs * 10 AS INTEGER) FROM diversion WHERE divNumber = 13190102 AND "
                    "date = '2011-06-03'"),
              270);
    EXPECT_EQ(count("SELECT CAST(storageRightStored7 AS INTEGER) + CAST(yearToDate5 AS INTEGER) FROM system "
                    "WHERE dateKey = 2011155"),
              707 + 57);
}

// The build, version and run date from the report's first day heading, whatever comes before
// it; without one, the build from the results file and the rest unknown.
TEST_F(ArchiveTest, ProgramAndVersionFromTheReportHeading) {
    using formats::flow::ReportHeading;
    const struct {
        std::string report, program, build, version, runDate;
    } cases[] = {
        {"1\n\n  RIGHTS LISTING\n" + records::format(ReportHeading::legacyMeasured, "1.2 ", "JUN", 7, 2011, "20250704 "),
         "FLOWAC", "legacy", "1.2", "2025-07-04"},
        {records::format(ReportHeading::currentProjected, "1.9PC", "JUN", 7, 2011, "20250705 "), "FLOWACPC", "current",
         "1.9PC", "2025-07-05"},
        {"1\n WATER DISTRICT 17\n", "FLOWACPC", "current", "unknown", "unknown"},
    };
    Database d(db.string());
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        fs::path run = runFolder("run" + std::to_string(n), results(1, static_cast<float>(n)));
        write(run / "FLOWAC.RPT", c.report);
        RunInfo r = findRun(d, std::to_string(addRun(d, run.string())));
        EXPECT_EQ(r.program + " " + r.build + " " + r.version + " " + r.runDate,
                  c.program + " " + c.build + " " + c.version + " " + c.runDate)
            << "case " << n;
    }
}

TEST_F(ArchiveTest, SameRunRefusedLaterRunOfTheSeasonKeptFilesOnce) {
    fs::path run1 = runFolder("run1", results(3));
    Database d(db.string());
    addRun(d, run1.string());
    const std::string before = content();
    try {
        AddOptions o;
        o.note = "again";
        addRun(d, run1.string(), o);
        FAIL() << "the same run was added twice";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("in the archive already, as run 1 (season 2011, run 1)"), std::string::npos);
    }
    EXPECT_EQ(content(), before);
    // A rerun of the same days with a corrected diversion: the season's second run. The
    // inputs it shares with the first are kept once.
    fs::path run2 = runFolder("run2", results(3, 1.0f));
    write(run2 / "FLOWAC.HSF", read(run1 / "FLOWAC.HSF"));
    EXPECT_EQ(addRun(d, run2.string()), 2);
    EXPECT_EQ(findRun(d, "2").seasonRun, 2);
    EXPECT_EQ(findRun(d, "2011/2").run, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM runFile"), 12);  // six each: the view's page is no file of the run
    EXPECT_EQ(count("SELECT COUNT(*) FROM file"), 7);  // the results file differs, nothing else
}

// Runs that stopped: one before its first day (no results file; the season from its daily
// flows), one cut off inside its third day (its two whole days kept), each with its status and
// message; the same cut-off folder is refused when it is not said to have stopped. The list is
// by season and run, whatever the order the runs were added in.
TEST_F(ArchiveTest, StoppedRunsKeptWithStatusAndMessageListedBySeason) {
    Database d(db.string());
    fs::path later = runFolder("season2012", results(3, 0, 2012));
    addRun(d, later.string());

    fs::path early = runFolder("early", "");
    fs::remove(early / "FLOWAC.NAL");
    formats::flow::FlowRecord flow;
    flow.gauge = 13190500;
    flow.year = 2011;
    flow.dayOfYear = 150;
    write(early / "FLOWAC.HSF", flow.line());
    AddOptions stop;
    stop.status = 1;
    stop.stopped = true;
    stop.message = "FILE FLOWAC.RTS NOT FOUND";
    EXPECT_EQ(addRun(d, early.string(), stop), 2);

    const std::string whole = results(3);
    const std::string cut = whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1);  // the last record gone
    fs::path partial = runFolder("partial", cut);
    try {
        addRun(d, partial.string());
        FAIL() << "a results file cut off inside a day was taken as a finished run's";
    } catch (const ArchiveError&) {
    }
    stop.message = "MISSING FLOWS EXCEED 10";
    EXPECT_EQ(addRun(d, partial.string(), stop), 3);

    const std::vector<RunInfo> runs = listRuns(d);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].run, 2);
    EXPECT_EQ(runs[0].season, 2011);
    EXPECT_EQ(runs[0].seasonRun, 1);
    EXPECT_TRUE(runs[0].stopped);
    EXPECT_EQ(runs[0].status, "1");
    EXPECT_EQ(runs[0].message, "FILE FLOWAC.RTS NOT FOUND");
    EXPECT_EQ(runs[0].days, 0);
    EXPECT_EQ(runs[0].firstDate, "none");
    EXPECT_EQ(runs[1].run, 3);
    EXPECT_EQ(runs[1].seasonRun, 2);
    EXPECT_EQ(runs[1].message, "MISSING FLOWS EXCEED 10");
    EXPECT_EQ(runs[1].days, 2);
    EXPECT_EQ(runs[1].lastDate, "2011-06-03");
    EXPECT_EQ(count("SELECT COUNT(*) FROM reach WHERE run = 3"), 2 * 2);  // two days of two reaches
    EXPECT_EQ(runs[2].run, 1);
    EXPECT_EQ(runs[2].season, 2012);
    EXPECT_FALSE(runs[2].stopped);
    EXPECT_EQ(runs[2].message, "");
}

// An archive made before stopped runs were kept (its runs table without their two columns) reads
// as before when opened to be read, and is not changed by it; opened to be written, it gains them.
TEST_F(ArchiveTest, ArchiveWithoutStoppedRunsReadsUnchanged) {
    {
        Database d(db.string());
        addRun(d, runFolder("season2012", results(3, 0, 2012)).string());
        d.exec("ALTER TABLE run DROP COLUMN stopped; ALTER TABLE run DROP COLUMN message; DROP TABLE runDigest;");
    }
    const auto bytes = [&] {
        std::ifstream in(db, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    {
        Database reader(db.string(), true);
        EXPECT_FALSE(reader.keepsStops());
        const std::vector<RunInfo> runs = listRuns(reader);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FALSE(runs[0].stopped);
        EXPECT_EQ(findRun(reader, "2012/1").run, 1);
    }
    EXPECT_EQ(bytes(), before);
    Database writer(db.string());
    EXPECT_TRUE(writer.keepsStops());
    EXPECT_FALSE(listRuns(writer)[0].stopped);
}

// A run whose carried-over totals (FLOWAC.ALM) are the figures of a day that a later rerun of
// the season replaced: a warning naming both runs; carried from the rerun, or from a run no
// rerun replaced, nothing is said.
TEST_F(ArchiveTest, CarryoverFromAReplacedRunWarned) {
    auto yearTotalsOf = [](const std::string& nal, const std::string& dateKey) {
        std::istringstream lines(nal);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("99999903", 0) == 0 && line.substr(9, 7) == dateKey) return line + "\n";
        return std::string();
    };
    const std::string first = results(3), rerun = results(3, 0, 2011, 152);  // 2011153 in both, other totals
    ASSERT_NE(yearTotalsOf(first, "2011153"), yearTotalsOf(rerun, "2011153"));
    Database d(db.string());
    std::vector<std::string> warned;
    AddOptions o;
    o.warn = [&](const std::string& w) { warned.push_back(w); };
    auto carried = [&](const std::string& name, const std::string& alm) {
        fs::path run = runFolder(name, results(3, 0, 2011, 160));
        write(run / "answers", "N\n\n");
        write(run / "FLOWAC.ALM", alm);
        return run.string();
    };
    addRun(d, runFolder("run1", first).string(), o);
    addRun(d, carried("fromFirst", yearTotalsOf(first, "2011153")), o);
    EXPECT_TRUE(warned.empty()) << warned[0];  // no rerun yet
    addRun(d, runFolder("rerun", rerun).string(), o);
    addRun(d, carried("fromRerun", yearTotalsOf(rerun, "2011153")), o);
    EXPECT_TRUE(warned.empty()) << warned[0];
    addRun(d, carried("fromReplaced", yearTotalsOf(first, "2011153") + " "), o);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("fromReplaced/FLOWAC.ALM: warning: the carried-over totals of 2011-06-02 are run 2011/1's, "
                             "but run 2011/3, added after it"),
              std::string::npos)
        << warned[0];
}

// A results file that is not whole: refused, naming the line (and a day by its ISO date beside its
// key), and the archive as it was.
TEST_F(ArchiveTest, DamagedResultsFileRefusedArchiveUnchanged) {
    const std::string whole = results(3);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < whole.size(); at = end + 1) lines.push_back(whole.substr(at, (end = whole.find('\n', at)) - at));
    auto join = [&](std::size_t n) {
        std::string t;
        for (std::size_t k = 0; k < n; ++k) t += lines[k] + "\n";
        return t;
    };
    std::string letters = whole;
    letters.replace(whole.find('\n') + 1 + 20, 3, "1X2");  // a value of line 2
    std::string dated = whole;
    dated.replace(whole.find('\n') + 1 + 9, 7, "2011154");  // line 2 dated with the next day
    const struct {
        std::string nal, where;
    } cases[] = {
        {join(lines.size() - 2), "FLOWAC.NAL:" + std::to_string(lines.size() - 2) + ": error: "},  // cut inside day 3
        {join(lines.size()).substr(0, whole.size() - 30), "FLOWAC.NAL:" + std::to_string(lines.size()) + ":"},
        {letters, "FLOWAC.NAL:2:"},
        {dated, "FLOWAC.NAL:2:1: error: found 13190102D of 2011154 (2011-06-03) where a record of 2011153 (2011-06-02) is "
                "expected"},  // ISO dates beside the keys
        {"", "FLOWAC.NAL: error: "},
    };
    Database d(db.string());
    addRun(d, runFolder("run0", results(1)).string());
    const std::string before = content();
    int n = 0;
    for (const auto& c : cases) {
        fs::path run = runFolder("bad" + std::to_string(++n), c.nal);
        try {
            addRun(d, run.string());
            ADD_FAILURE() << "case " << n << " was added";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << "case " << n << ": " << e.what();
        }
        EXPECT_EQ(content(), before) << "case " << n;
    }
}

// An archive kept in the run folder is no file of the run, also when its other files are kept
// (and while it is new, under the name it has until its first run is in).
TEST_F(ArchiveTest, ArchiveInTheRunFolderIsNotStored) {
    fs::path run = runFolder("run1", results(2));
    Database d((run / "seasons.db").string());
    AddOptions o;
    o.others = true;
    addRun(d, run.string(), o);
    EXPECT_EQ(findRun(d, "1").files.size(), 7u);
    write(run / "FLOWAC.RPT", "another report\n");
    addRun(d, run.string(), o);
    EXPECT_EQ(findRun(d, "2").files.size(), 7u);
}

TEST_F(ArchiveTest, ExportRecreatesTheFolderByteForByte) {
    fs::path run = runFolder("run1", results(2));
#ifdef _WIN32
    // Every other file as a Windows run leaves it, with CR LF lines; the rest keep LF lines
    // alone, and come back so: the stored bytes are written as they are.
    std::vector<fs::path> texts;
    for (const auto& e : fs::recursive_directory_iterator(run))
        if (e.is_regular_file()) texts.push_back(e.path());
    for (std::size_t k = 0; k < texts.size(); k += 2) {
        std::string crlf;
        for (char c : read(texts[k])) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        write(texts[k], crlf);
    }
#endif
    Database d(db.string());
    AddOptions o;
    o.others = true;
    addRun(d, run.string(), o);
    RunInfo r = findRun(d, "1");
    exportFiles(d, r, (dir / "back").string());
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(run)) {
        if (!e.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(read(dir / "back" / fs::relative(e.path(), run)), read(e.path())) << e.path();
    }
    std::size_t back = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "back")) back += e.is_regular_file();
    EXPECT_EQ(back, files);
    EXPECT_THROW(exportFiles(d, r, (dir / "back").string()), ArchiveError);  // it exists now

    exportCsv(d, r, (dir / "csv").string());
    std::string reaches = read(dir / "csv" / "reaches.csv");
#ifdef _WIN32
    const std::string lineEnd = "\r";  // the Windows build's CSV lines end in CR LF
#else
    const std::string lineEnd;
#endif
    EXPECT_EQ(reaches.substr(0, reaches.find('\n')),
              "date,flowStationNo,dateKey,reachNaturalFlow,reachActualFlow,reachStoredFlow,reachGain,lastRightDate" +
                  lineEnd);
    EXPECT_NE(reaches.find("\n2011-06-02,13185000,2011153,253.0,"), std::string::npos) << reaches;
}

// A reader on its own connection sees the archive as it was while a run is being added.
TEST_F(ArchiveTest, ReaderLooksWhileARunIsAdded) {
    Database d(db.string());
    addRun(d, runFolder("run1", results(2)).string());
    long long seen = -1;
    AddOptions o;
    o.onStage = [&](AddStage s) {
        if (s != AddStage::recordsStored) return;
        Database reader(db.string(), true);
        seen = static_cast<long long>(listRuns(reader).size());
    };
    addRun(d, runFolder("run2", results(2, 2.0f)).string(), o);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(listRuns(d).size(), 2u);
}

#ifndef _WIN32  // (a child process killed at a chosen point: fork, POSIX only)
// The add is killed half-way (the process ends at once, as on a power cut of the program):
// the archive is intact and without the run, and the run can be added afterwards.
TEST_F(ArchiveTest, AddKilledHalfWayLeavesTheArchiveIntact) {
    fs::path run1 = runFolder("run1", results(2)), run2 = runFolder("run2", results(40, 3.0f));
    {
        Database d(db.string());
        addRun(d, run1.string());
    }
    const std::string before = content();
    for (AddStage at : {AddStage::filesStored, AddStage::recordsStored, AddStage::committing}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Database d(db.string());
            AddOptions o;
            o.onStage = [at](AddStage s) {
                if (s == at) ::kill(::getpid(), SIGKILL);
            };
            addRun(d, run2.string(), o);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(content(), before);
        Database d(db.string(), true);
        Statement check(d.handle(), "PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
    }
    Database d(db.string());
    EXPECT_EQ(addRun(d, run2.string()), 2);
}
#endif

// The command: exit status 0 / 1 / 2 and what it prints.
TEST_F(ArchiveTest, CommandExitStatusAndShow) {
    fs::path run = runFolder("run1", results(2));
    const std::string exe = ARCHIVE_EXE, a = db.string(), out = (dir / "out.txt").string();
    auto sh = [&](const std::string& args) {
        int rc = std::system((exe + " " + args + " >" + out + " 2>&1").c_str());
#ifdef _WIN32
        return rc;  // the program's exit status itself
#else
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
    };
    EXPECT_EQ(sh("add " + a + " " + run.string() + " --status 1 --note \"rerun, corrected HSD\""), 0);
    EXPECT_EQ(sh("add " + a + " " + run.string()), 1);
    EXPECT_EQ(sh("show " + a + " 1"), 0);
    const std::string shown = read(out);
    for (const char* want : {"program      FLOWACPC (current build)", "version      1.9PC", "run date     2025-12-31",
                             "period       2011-06-02 to 2011-06-03 (2 days)", "exit status  1",
                             "note         rerun, corrected HSD", "answers      Y | Y | Y |  | ",
                             "input   ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad          3  FLOWAC.DPL"})
        EXPECT_NE(shown.find(want), std::string::npos) << want << "\n" << shown;
    EXPECT_EQ(sh("list " + a), 0);
    EXPECT_NE(read(out).find("2011/1"), std::string::npos);
    EXPECT_EQ(sh("show " + a + " 7"), 1);
    EXPECT_EQ(sh("list " + (dir / "none.db").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "none.db"));
    write(run / "FLOWAC.NAL", "");
    EXPECT_EQ(sh("add " + (dir / "new.db").string() + " " + run.string()), 1);  // refused: no archive made
    EXPECT_FALSE(fs::exists(dir / "new.db"));
    EXPECT_FALSE(fs::exists(dir / "new.db-wal"));
    EXPECT_EQ(sh("export " + a + " 1"), 2);
    EXPECT_EQ(sh("add " + a), 2);
    EXPECT_EQ(sh("frobnicate " + a), 2);
    EXPECT_EQ(sh("add " + a + " " + run.string() + " --status x"), 2);
}

}  // namespace
}  // namespace archive
