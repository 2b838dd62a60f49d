// The season archive as a file that may come from someone else or be damaged, and run folders
// that may hold links: a changed schema, bounds, missing rows and flipped bytes are found and
// named, never exported; an archive made before digests were kept still reads and is checked
// against its results files; a user who may only read the archive can read it; two first adds
// at once both end with their run in one archive; exports appear whole or not at all; text from
// the archive reaches the terminal escaped; and the CSV export agrees with the stored results.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Archive.h"
#include "Dates.h"
#include "RunFolder_test.h"
#include "formats/flow/ResultsReader.h"
#include "platform/Files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using namespace archive::testing;

class TrustTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        std::string tmpl = (fs::temp_directory_path() / "archive-trust-XXXXXX").string();
        dir = _mktemp(tmpl.data());
        fs::create_directories(dir);
#else
        char tmpl[] = "/tmp/archive-trust-XXXXXX";
        dir = mkdtemp(tmpl);
#endif
        db = dir / "season.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // The command with its arguments; its exit status, what it printed in `out` (both streams).
    int sh(const std::string& args, std::string* out = nullptr) {
        const std::string file = (dir / "sh.out").string();
        const int rc = std::system((std::string(ARCHIVE_EXE) + " " + args + " >" + file + " 2>&1").c_str());
#ifdef _WIN32
        const int status = rc;  // the program's exit status itself
#else
        const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + (WIFSIGNALED(rc) ? WTERMSIG(rc) : 0);
#endif
        if (out) *out = read(file);
        return status;
    }
    // SQL on an archive with none of the archive's own settings: what someone else may have done.
    static void raw(const fs::path& file, const std::string& sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &h), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
        const std::string why = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << why;
    }
    fs::path copyOf(const fs::path& from, const std::string& name) {
        const fs::path to = dir / name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // A run folder of an end-to-end case: its inputs and answers with the outputs it expects.
    fs::path caseFolder(const std::string& name, const std::string& as) {
        const fs::path from = fs::path(CASES_DIR) / name, run = dir / as;
        fs::create_directories(run);
        for (const auto& e : fs::directory_iterator(from))
            if (e.is_regular_file() && e.path().filename() != "README.md") fs::copy_file(e.path(), run / e.path().filename());
        for (const char* out : {"FLOWAC.NAL", "FLOWAC.RPT"})
            if (fs::exists(from / "expected" / out)) fs::copy_file(from / "expected" / out, run / out);
        return run;
    }
    // An archive of two runs: a case of the test basin, and a small one with a file beside.
    void twoRuns() {
        Database d(db.string());
        addRun(d, caseFolder("flowacpc-day-227", "case").string());
        AddOptions o;
        o.others = true;
        addRun(d, runFolder(dir / "small", results(3, 0, 2012)).string(), o);
    }
    // Everything the readers give of the archive's runs: the list, each run shown, its daily
    // records as CSV and its files, as text.
    std::string everything(const fs::path& archive, const std::string& tag) {
        Database d(archive.string(), true);
        std::string out;
        for (const RunInfo& r : listRuns(d)) {
            RunInfo full = findRun(d, std::to_string(r.run));
            out += std::to_string(full.run) + " " + full.program + " " + full.firstDate + " " + full.lastDate + " " +
                   full.note + " " + full.answers + " " + full.fingerprint + "\n";
            for (const RunInfo::File& f : full.files) out += f.name + " " + f.sha256 + " " + fileBytes(d, f.sha256) + "\n";
            const fs::path csv = dir / ("csv-" + tag + "-" + std::to_string(r.run));
            exportCsv(d, full, csv.string());
            for (const RecordTable& t : recordTables) out += read(csv / t.csv);
            fs::remove_all(csv);
        }
        return out;
    }
    std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir, db;
};

std::vector<std::string> fileNames(const RunInfo& r) {
    std::vector<std::string> names;
    for (const RunInfo::File& f : r.files) names.push_back(f.name);
    return names;
}

// Two first adds to an archive that is not there yet, at the same moment, again and again: the
// same run twice (one is added, the other refused as there already), a good run and a damaged
// one, two runs. However they meet, the archive is there afterwards with every run said to be
// added, and nothing is left beside it.
TEST_F(TrustTest, FirstAddsAtOnceLeaveOneArchiveWithTheirRuns) {
    const fs::path good = runFolder(dir / "good", results(30)), other = runFolder(dir / "other", results(30, 2.0f));
    const fs::path bad = runFolder(dir / "bad", results(30, 3.0f).substr(0, 500));
    const struct {
        fs::path a, b;
        int rcA, rcB;
        long long runs;
    } pairs[] = {{good, good, -1, -1, 1}, {good, bad, 0, 1, 1}, {good, other, 0, 0, 2}};
    for (int round = 0; round < 24; ++round) {
        const auto& p = pairs[round % 3];
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path a = dir / ("new" + std::to_string(round) + ".db");
        const std::string exe = ARCHIVE_EXE, out = (dir / "out").string();
#ifdef _WIN32
        // (no shell to start both: a thread each, the program's exit status what std::system returns)
        int rcA = -1, rcB = -1;
        {
            std::thread one([&] { rcA = std::system((exe + " add " + a.string() + " " + p.a.string() + " >" + out + "A 2>&1").c_str()); });
            std::thread two([&] { rcB = std::system((exe + " add " + a.string() + " " + p.b.string() + " >" + out + "B 2>&1").c_str()); });
            one.join();
            two.join();
        }
#else
        const std::string line = "(" + exe + " add " + a.string() + " " + p.a.string() + " >" + out + "A 2>&1; echo $? >" +
                                 out + "A.rc) & (" + exe + " add " + a.string() + " " + p.b.string() + " >" + out +
                                 "B 2>&1; echo $? >" + out + "B.rc) & wait";
        ASSERT_EQ(std::system(("bash -c '" + line + "'").c_str()), 0);
        const int rcA = std::stoi(read(out + "A.rc")), rcB = std::stoi(read(out + "B.rc"));
#endif
        if (p.rcA < 0) {
            EXPECT_EQ(std::min(rcA, rcB), 0);  // one added it, the other found it there
            EXPECT_EQ(std::max(rcA, rcB), 1);
            EXPECT_NE((read(out + "A") + read(out + "B")).find("in the archive already"), std::string::npos);
        } else {
            EXPECT_EQ(rcA, p.rcA) << read(out + "A");
            EXPECT_EQ(rcB, p.rcB) << read(out + "B");
        }
        ASSERT_TRUE(fs::exists(a));
        Database d(a.string(), true);
        EXPECT_EQ(static_cast<long long>(listRuns(d).size()), p.runs);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
    }
}

#ifndef _WIN32  // (links and FIFOs as POSIX makes them)
// A run's own files are kept under their names in the folder with the content the run read (a
// link followed, two links to one file both kept); the folder's other files only when asked,
// and then only regular files inside it (a link, a link to a folder, a FIFO left out and said).
// A run file that is a FIFO is refused without waiting on it (a run that stopped on it is kept
// without it).
TEST_F(TrustTest, RunFilesByTheirNamesLinksFollowedOthersOnRequest) {
    write(dir / "shared" / "basin.dpl", "the basin's list\n");
    const fs::path run = runFolder(dir / "run1", results(2));
    fs::remove(run / "FLOWAC.DPL");
    fs::create_symlink("../shared/basin.dpl", run / "FLOWAC.DPL");  // as a shared basin folder
    fs::create_symlink("../shared/basin.dpl", run / "FLOWAC.RTS");
    fs::create_symlink("/etc/passwd", run / "FLOWAC.CFG");  // no file of the run
    fs::create_symlink("/etc", run / "etc");
    fs::create_symlink("../shared", run / "view" / "shared");
    ASSERT_EQ(::mkfifo((run / "pipe").c_str(), 0644), 0);
    write(run / "notes.txt", "called the gauge office\n");

    Database d(db.string());
    const std::vector<std::string> own = {"FLOWAC.DPL", "FLOWAC.HSF", "FLOWAC.IND", "FLOWAC.NAL", "FLOWAC.RPT",
                                          "FLOWAC.RTS", "answers"};
    RunInfo r = findRun(d, std::to_string(addRun(d, run.string())));
    EXPECT_EQ(fileNames(r), own);
    for (const RunInfo::File& f : r.files) {
        EXPECT_EQ(f.name.find(".."), std::string::npos) << f.name;
        if (f.name == "FLOWAC.DPL" || f.name == "FLOWAC.RTS") {
            EXPECT_EQ(fileBytes(d, f.sha256), "the basin's list\n");
        }
    }

    std::vector<std::string> warned;
    AddOptions o;
    o.others = true;
    o.warn = [&](const std::string& w) { warned.push_back(w); };
    write(run / "FLOWAC.RPT", "the report again\n");
    r = findRun(d, std::to_string(addRun(d, run.string(), o)));
    std::vector<std::string> all = own;
    all.insert(all.end(), {"notes.txt", "view/season.html"});
    std::sort(all.begin(), all.end());
    EXPECT_EQ(fileNames(r), all);
    std::string said;
    for (const std::string& w : warned) said += w + "\n";
    for (const char* left : {"FLOWAC.CFG: warning: a link", "etc: warning: a link", "view/shared: warning: a link",
                             "pipe: warning: not a regular file"})
        EXPECT_NE(said.find(left), std::string::npos) << left << "\n" << said;

    exportFiles(d, r, (dir / "back").string());
    EXPECT_FALSE(fs::is_symlink(dir / "back" / "FLOWAC.DPL"));
    EXPECT_EQ(read(dir / "back" / "FLOWAC.DPL"), "the basin's list\n");
    EXPECT_EQ(read(dir / "back" / "notes.txt"), "called the gauge office\n");
    EXPECT_FALSE(fs::exists(dir / "back" / "FLOWAC.CFG"));

    const fs::path fifo = runFolder(dir / "fifo", results(2));
    ASSERT_EQ(::mkfifo((fifo / "FLOWAC.HSR").c_str(), 0644), 0);
    try {
        addRun(d, fifo.string());
        FAIL() << "a FIFO was taken as a run's file";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("FLOWAC.HSR: error: not a regular file"), std::string::npos) << e.what();
    }
    // A run that stopped on it is kept without it, and that is said.
    AddOptions stop;
    stop.stopped = true;
    stop.message = "FLOWAC.HSR: not a regular file";
    warned.clear();
    stop.warn = o.warn;
    r = findRun(d, std::to_string(addRun(d, fifo.string(), stop)));
    const std::vector<std::string> kept = fileNames(r);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "FLOWAC.HSR"), 0);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("FLOWAC.HSR: warning: not a regular file, not kept"), std::string::npos) << warned[0];
}
#endif

#ifdef _WIN32
// The Windows form: a folder by a run file's name is refused (a run that stopped on it is kept
// without it, and that is said); the folder's other files only when asked, regular files only;
// a link (a reparse point), where the system lets this user make one, left out and said.
TEST_F(TrustTest, RunFilesRegularOnlyOthersWithoutLinks) {
    const fs::path run = runFolder(dir / "run1", results(2));
    write(run / "notes.txt", "called the gauge office\n");
    write(dir / "outside.txt", "not of the run\n");
    std::error_code ec;
    fs::create_symlink(dir / "outside.txt", run / "link.txt", ec);
    const bool links = !ec;
    Database d(db.string());
    std::vector<std::string> warned;
    AddOptions o;
    o.others = true;
    o.warn = [&](const std::string& w) { warned.push_back(w); };
    const RunInfo r = findRun(d, std::to_string(addRun(d, run.string(), o)));
    const std::vector<std::string> names = fileNames(r);
    EXPECT_EQ(std::count(names.begin(), names.end(), "notes.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "link.txt"), 0);
    if (links) {
        std::string said;
        for (const std::string& w : warned) said += w + "\n";
        EXPECT_NE(said.find("link.txt: warning: a link"), std::string::npos) << said;
    }

    const fs::path folder = runFolder(dir / "folder", results(2));
    fs::create_directories(folder / "FLOWAC.HSR");
    try {
        addRun(d, folder.string());
        FAIL() << "a folder was taken as a run's file";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("FLOWAC.HSR: error: not a regular file"), std::string::npos) << e.what();
    }
    AddOptions stop;
    stop.stopped = true;
    stop.message = "FLOWAC.HSR: not a regular file";
    warned.clear();
    stop.warn = o.warn;
    const RunInfo kept = findRun(d, std::to_string(addRun(d, folder.string(), stop)));
    const std::vector<std::string> keptNames = fileNames(kept);
    EXPECT_EQ(std::count(keptNames.begin(), keptNames.end(), "FLOWAC.HSR"), 0);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("FLOWAC.HSR: warning: not a regular file, not kept"), std::string::npos) << warned[0];
}
#endif

// An archive whose tables are not the archive's is refused before anything is read from it,
// naming what differs, to be read and to be written; the file is left as it was.
TEST_F(TrustTest, ChangedSchemaRefusedNamingWhatDiffers) {
    twoRuns();
    const struct {
        std::string sql, named;
    } cases[] = {
        {"DROP TABLE reach; CREATE VIEW reach AS SELECT * FROM diversion", "a view reach in place of the table"},
        {"CREATE TRIGGER keep AFTER INSERT ON run BEGIN UPDATE run SET note = 'x'; END",
         "trigger keep, which is not of a season archive"},
        {"ALTER TABLE file ADD COLUMN origin TEXT", "table file is not the archive's"},
        {"CREATE TABLE extra(x)", "table extra, which is not of a season archive"},
        {"DROP INDEX reachByRun", "index reachByRun is missing"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const fs::path copy = copyOf(db, "changed" + std::to_string(++n) + ".db");
        raw(copy, c.sql);
        const std::string before = read(copy);
        for (bool readOnly : {true, false}) {
            try {
                Database d(copy.string(), readOnly);
                ADD_FAILURE() << "opened";
            } catch (const ArchiveError& e) {
                EXPECT_NE(std::string(e.what()).find(copy.string() + ": error: not a season archive"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            }
        }
        std::string out;
        EXPECT_EQ(sh("list " + copy.string(), &out), 1);
        EXPECT_NE(out.find(c.named), std::string::npos) << out;
        EXPECT_EQ(sh("add " + copy.string() + " " + runFolder(dir / "third", results(2, 5.0f)).string(), &out), 1);
        EXPECT_EQ(read(copy), before);
    }
}

// Damage in the stored files and the rows of a run: found by the command that would use it
// (which writes nothing), and by check; no command ends otherwise than 0 or 1.
TEST_F(TrustTest, DamagedFilesAndRowsFoundNotUsed) {
    twoRuns();
    const std::string ind = "(SELECT sha256 FROM runFile WHERE run = 1 AND name = 'FLOWAC.IND')";
    const struct {
        std::string sql, command, named;
    } cases[] = {
        {"UPDATE file SET size = -1 WHERE sha256 = " + ind, "show", "has a stored size of -1"},
        {"UPDATE file SET size = 1099511627776 WHERE sha256 = " + ind, "export --files", "has a stored size of 1099511627776"},
        {"DELETE FROM file WHERE sha256 = " + ind, "export --files", "its file FLOWAC.IND ("},
        {"UPDATE file SET zlib = zeroblob(40) WHERE sha256 = " + ind, "export --files", "does not decompress to its"},
        {"DELETE FROM runFile WHERE run = 1 AND name = 'FLOWAC.IND'", "show", "its files are not the ones it was added with"},
        {"UPDATE run SET note = 'first run' WHERE run = 1", "show", "its provenance"},
        {"UPDATE reach SET reachNaturalFlow = reachNaturalFlow + 0.5 WHERE rowid = 3", "export --csv",
         "run 1 (2011/1): its rows of table reach are not the ones it was added with"},
        {"DELETE FROM runDigest WHERE run = 1 AND part = 'system'; UPDATE system SET yearToDate2 = 1 WHERE rowid = 2",
         "export --csv", "its rows of table system are not the ones it was added with"},
        {"DELETE FROM diversion WHERE rowid = 7", "export --csv", "its rows of table diversion"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const fs::path copy = copyOf(db, "damaged" + std::to_string(++n) + ".db");
        raw(copy, c.sql);
        const fs::path out = dir / ("out" + std::to_string(n));
        std::string said;
        for (const std::string command : {"list", "show", "export --files", "export --csv", "check"}) {
            const std::string args = command == "list" || command == "check" ? command + " " + copy.string()
                                     : command == "show"                     ? "show " + copy.string() + " 1"
                                                                             : "export " + copy.string() + " 1 " +
                                                                                   command.substr(7) + " " + out.string();
            const int rc = sh(args, &said);
            EXPECT_TRUE(rc == 0 || rc == 1) << args << ": " << rc << "\n" << said;
            if (command == c.command || command == "check") {
                EXPECT_EQ(rc, 1) << args << "\n" << said;
                EXPECT_NE(said.find(copy.string() + ": error: "), std::string::npos) << said;
                EXPECT_NE(said.find(c.named), std::string::npos) << args << "\n" << said;
                EXPECT_FALSE(fs::exists(out)) << args;
            }
            fs::remove_all(out);
        }
    }
    std::string said;
    EXPECT_EQ(sh("check " + db.string(), &said), 0) << said;
    EXPECT_NE(said.find("2 runs, 21 stored files: sound"), std::string::npos) << said;
}

// Copies of an archive with one to three bytes flipped, seed after seed: everything the readers
// give (the list, each run, its files and its records as CSV) is either what the sound archive
// gives or refused with a message that names the archive; nothing else is ever thrown.
TEST_F(TrustTest, FlippedBytesFoundOrHarmless) {
    twoRuns();
    const std::string sound = everything(db, "sound");
    const std::string bytes = read(db);
    int found = 0, same = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        std::string flipped = bytes;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < flips; ++k) flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
        const fs::path copy = dir / "flipped.db";
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << flipped;
        try {
            const std::string got = everything(copy, std::to_string(seed));
            EXPECT_EQ(got == sound, true) << "seed " << seed << ": other figures, not refused";
            ++same;
        } catch (const ArchiveError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(copy.string() + ":", 0), 0u) << "seed " << seed << ": " << e.what();
            ++found;
        }
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(copy.string() + end);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("csv-", 0) == 0) fs::remove_all(e.path());
    }
    EXPECT_GT(found, 20);  // the flips do reach the data
    EXPECT_GT(same, 20);
}

// An archive made before digests were kept (the runs' tables as they were, no digests): read,
// listed and exported byte for byte as before, its rows checked against the stored results
// files (a changed figure found); opened to be written it gains the digests' table and its new
// runs their digests, its old runs still checked against their results files.
TEST_F(TrustTest, ArchiveMadeBeforeDigestsReadAndChecked) {
    twoRuns();
    const std::string now = everything(db, "now");
    raw(db, "DROP TABLE runDigest");
    const std::string before = read(db);
    {
        Database d(db.string(), true);
        EXPECT_FALSE(d.keepsDigests());
        EXPECT_EQ(checkArchive(d).problems, std::vector<std::string>{});
    }
    EXPECT_EQ(everything(db, "old"), now);
    EXPECT_EQ(read(db), before);  // read only: not changed

    const fs::path changed = copyOf(db, "changed.db");
    raw(changed, "UPDATE reservoir SET reservoirContent = reservoirContent + 0.1 WHERE rowid = 2");
    std::string said;
    EXPECT_EQ(sh("export " + changed.string() + " 1 --csv " + (dir / "csv").string(), &said), 1);
    EXPECT_NE(said.find("run 1 (2011/1): its rows of table reservoir are not the ones it was added with"), std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(dir / "csv"));

    {
        Database d(db.string());
        EXPECT_TRUE(d.keepsDigests());
        addRun(d, runFolder(dir / "third", results(2, 4.0f, 2013)).string());
    }
    raw(db, "UPDATE reach SET reachGain = 7 WHERE run = 1 AND rowid = (SELECT MIN(rowid) FROM reach WHERE run = 1)");
    Database d(db.string(), true);
    EXPECT_NO_THROW(checkRecords(d, "diversion"));
    EXPECT_THROW(checkRecords(d, "reach"), ArchiveError);
    const CheckReport report = checkArchive(d);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("run 1 (2011/1): its rows of table reach"), std::string::npos) << report.problems[0];
}

#ifndef _WIN32  // (file modes and another user)
// A user who may read the archive but not write it, nor its folder: list, show, export and check
// work and change nothing, on an archive as an add leaves it and on one with the -wal and -shm
// files that a reader leaves. Run as another user (nobody) when this runs as root, who may
// write anything. Adding is refused, saying why.
TEST_F(TrustTest, ReadOnlyForAUserWhoCannotWrite) {
    twoRuns();
    std::string as;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    const std::string before = read(db);
    const fs::path another = runFolder(dir / "another", results(2, 6.0f));
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    auto run = [&](const std::string& args, std::string* said) {
        const std::string file = (out / "said").string();
        const int rc = std::system((as + ARCHIVE_EXE + " " + args + " >" + file + " 2>&1").c_str());
        *said = read(file);
        fs::remove(file);
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    for (bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "after a read by its owner" : "as an add leaves it");
        std::string expectedList;
        sh("list " + db.string(), &expectedList);
        if (!readBefore)
            for (const char* end : {"-wal", "-shm"}) fs::remove(db.string() + end);
        const std::vector<std::string> names = namesIn(dir);
        fs::permissions(dir, readOnly | exec);
        fs::permissions(db, readOnly);
        std::string said;
        EXPECT_EQ(run("list " + db.string(), &said), 0) << said;
        EXPECT_EQ(said, expectedList);
        EXPECT_EQ(run("show " + db.string() + " 2011/1", &said), 0) << said;
        EXPECT_NE(said.find("FLOWAC.NAL"), std::string::npos);
        EXPECT_EQ(run("export " + db.string() + " 1 --csv " + (out / "csv").string(), &said), 0) << said;
        EXPECT_EQ(run("export " + db.string() + " 2 --files " + (out / "files").string(), &said), 0) << said;
        EXPECT_EQ(run("check " + db.string(), &said), 0) << said;
        EXPECT_TRUE(fs::exists(out / "csv" / "reaches.csv"));
        EXPECT_EQ(read(out / "files" / "view" / "season.html"), "<html></html>\n");
        EXPECT_EQ(run("add " + db.string() + " " + another.string(), &said), 1);
        EXPECT_NE(said.find(db.string() + ": error: cannot be written by this user"), std::string::npos) << said;
        EXPECT_EQ(read(db), before);
        EXPECT_EQ(namesIn(dir), names);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(db, fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(out / "csv");
        fs::remove_all(out / "files");
    }
}
#endif

#ifndef _WIN32  // (a child process with a file size limit: POSIX only)
// An export that fails on the way (here: files may be at most 100 bytes, as on a disk that
// fills up) leaves nothing at its name, nor beside it; the next export works without cleaning
// up. A folder of the name given, even an empty one, is never written into.
TEST_F(TrustTest, ExportsWholeOrAbsent) {
    twoRuns();
    for (const std::string kind : {"csv", "files"}) {
        SCOPED_TRACE(kind);
        const fs::path out = dir / ("out-" + kind);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{100, 100};
            try {
                Database d(db.string(), true);
                const RunInfo r = findRun(d, "1");
                ::setrlimit(RLIMIT_FSIZE, &small);  // the archive open (its -shm made) first
                if (kind == "csv") exportCsv(d, r, out.string());
                else exportFiles(d, r, out.string());
            } catch (const ArchiveError& e) {
                const std::string what = e.what();
                _exit(what.find("cannot be written") != std::string::npos ? 3 : 4);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_FALSE(fs::exists(out));
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
        Database d(db.string(), true);
        if (kind == "csv") exportCsv(d, findRun(d, "1"), out.string());
        else exportFiles(d, findRun(d, "1"), out.string());
        EXPECT_EQ(read(out / (kind == "csv" ? "reaches.csv" : "FLOWAC.NAL")).empty(), false);
    }
    fs::create_directories(dir / "empty");
    std::string said;
    EXPECT_EQ(sh("export " + db.string() + " 1 --files " + (dir / "empty").string(), &said), 1);
    EXPECT_NE(said.find("exists already"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(dir / "empty"));
}
#endif

// Notes, messages, answers and file names with terminal controls: list and show print them made
// visible, never as controls. (POSIX only: Windows names hold no controls, and its command lines
// carry text that is valid UTF-8 alone, through a shell without single quotes.)
#ifndef _WIN32
TEST_F(TrustTest, HostileTextShownEscaped) {
    const fs::path run = runFolder(dir / "run1", results(2));
    write(run / "answers", "Y\n\x1b]0;owned\x07\nY\n");
    write(run / "evil\x1b[2J.txt", "x");
    const std::string note = "sent \x1b[31mred\x1b[0m, \xc2\x9b" "1m and \xe2\x80\xae" "txt.exe \xff";
    std::string said;
    ASSERT_EQ(sh("add " + db.string() + " " + run.string() +  " --others --stopped 'stop\x1b[5m' --note '" + note + "'", &said), 0)
        << said;
    std::string shown, listed;
    EXPECT_EQ(sh("show " + db.string() + " 1", &shown), 0);
    EXPECT_EQ(sh("list " + db.string(), &listed), 0);
    for (const std::string* text : {&shown, &listed}) {
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
        EXPECT_EQ(text->find('\x07'), std::string::npos) << *text;
        EXPECT_EQ(text->find("\xc2\x9b"), std::string::npos) << *text;
        EXPECT_EQ(text->find("\xe2\x80\xae"), std::string::npos) << *text;
        EXPECT_NE(text->find("sent \\x1b[31mred\\x1b[0m, \\u{009b}1m and \\u{202e}txt.exe \\xff"), std::string::npos) << *text;
        EXPECT_NE(text->find("stop\\x1b[5m"), std::string::npos) << *text;
    }
    EXPECT_NE(shown.find("evil\\x1b[2J.txt"), std::string::npos) << shown;
    EXPECT_NE(shown.find("answers      Y | \\x1b]0;owned\\x07 | Y | "), std::string::npos) << shown;
    EXPECT_EQ(visible("Müller, 1.5 \\ cfs\t"), "Müller, 1.5 \\\\ cfs\\x09");
}
#endif

// Standing cross-check: for every end-to-end case with a results file, each row of the CSV
// export holds the values of its record in the stored FLOWAC.NAL, field by field (asterisks:
// an empty field), the ISO date of its date key, in the file's order.
TEST_F(TrustTest, CsvExportAgreesWithTheStoredResultsFile) {
    int cases = 0;
    for (const auto& e : fs::directory_iterator(CASES_DIR)) {
        if (!fs::exists(e.path() / "expected" / "FLOWAC.NAL") || fs::file_size(e.path() / "expected" / "FLOWAC.NAL") == 0)
            continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        const fs::path run = caseFolder(name, name), archive = dir / (name + ".db");
        Database d(archive.string());
        const RunInfo r = findRun(d, std::to_string(addRun(d, run.string())));
        const fs::path csv = dir / (name + "-csv");
        exportCsv(d, r, csv.string());
        ++cases;

        // The CSV rows of each table in turn, as their fields.
        std::map<char, std::vector<std::vector<std::string>>> rows;
        const std::pair<char, const char*> tables[] = {{'D', "diversions.csv"}, {'R', "reservoirs.csv"}, {'F', "reaches.csv"}, {'M', "system.csv"}};
        for (const auto& [type, file] : tables) {
            std::istringstream lines(read(csv / file));
            std::string line;
            std::getline(lines, line);  // the header
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows CSV's CR LF
                std::vector<std::string> fields;
                for (std::size_t from = 0;; ) {
                    const std::size_t comma = line.find(',', from);
                    fields.push_back(line.substr(from, comma - from));
                    if (comma == std::string::npos) break;
                    from = comma + 1;
                }
                rows[type].push_back(fields);
            }
        }
        std::map<char, std::size_t> at;
        struct Ignore : records::ProblemSink {
            void error(records::Problem p) override { ADD_FAILURE() << p.message; }
        } ignore;
        formats::flow::ResultsReader reader("FLOWAC.NAL", ignore);
        platform::InputFile in = platform::InputFile::fromText("FLOWAC.NAL", read(run / "FLOWAC.NAL"));
        std::string_view line;
        formats::flow::ResultRecord rec;
        int systemField = 0;
        while (in.next(line)) {
            reader.read(line, in.lineNo(), rec);
            const char type = rec.frame.type;
            const auto& table = rows[type];
            std::size_t& row = at[type];
            ASSERT_LT(row, table.size()) << "line " << in.lineNo();
            const std::vector<std::string>& f = table[row];
            EXPECT_EQ(f[0], tools::isoDate(rec.frame.dateKey)) << "line " << in.lineNo();
            int first = 3;  // date, number, date key, then the values
            if (type == 'M') {
                EXPECT_EQ(f[1], std::to_string(rec.frame.dateKey));
                first = 2 + systemField;
            } else {
                EXPECT_EQ(f[1], std::to_string(rec.frame.id));
                EXPECT_EQ(f[2], std::to_string(rec.frame.dateKey));
            }
            for (int k = 0; k < rec.values; ++k) {
                const std::string& field = f.at(static_cast<std::size_t>(first + k));
                if (rec.overflowed(k)) {
                    EXPECT_EQ(field, "") << "line " << in.lineNo() << " value " << k;
                    continue;
                }
                EXPECT_EQ(std::strtod(field.c_str(), nullptr), std::strtod(std::string(rec.valueText(k)).c_str(), nullptr))
                    << "line " << in.lineNo() << " value " << k << ": " << field << " against " << rec.valueText(k);
            }
            if (type == 'M') {
                // The day's three M records make one row: rights 1 to 5, 6 and 7, the totals.
                systemField = rec.frame.id == formats::flow::SystemResult::storageRights1to5   ? 5
                              : rec.frame.id == formats::flow::SystemResult::storageRights6and7 ? 7
                                                                                                 : 0;
                if (!systemField) ++row;
            } else {
                ++row;
            }
        }
        reader.finish();
        for (const auto& [type, table] : rows) EXPECT_EQ(at[type], table.size()) << type;
    }
    EXPECT_GE(cases, 5);
}

}  // namespace
}  // namespace archive
