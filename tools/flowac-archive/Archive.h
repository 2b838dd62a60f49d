// The season archive: finished runs of the flow accounting kept in one SQLite file, each with
// its provenance (program, build and version, run date, answers, the SHA-256 of each file, the
// period, the exit status, a note), its daily records in tables with named columns and its
// files (its inputs, outputs and answers; others on request), stored once by their SHA-256 and
// compressed, so that a file shared by many runs is kept once. A run is added in one transaction: an add that fails or is cut off leaves
// the archive as it was. The file is kept in WAL mode, so that a reader can look while a run is
// being added.
//
// An archive may come from someone else: it is opened with SQLite's defensive settings, its
// tables are held against the ones this archive makes before anything is read, every stored
// file against its size bound and SHA-256, and each run's provenance and daily rows against the
// digests the add kept (a run added before there were digests: its rows against the rows its
// stored results file gives).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace archive {

// What cannot be done, with the file (and line) it concerns at the front of the message.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The message without its "error: ", for a tool that says that itself.
    std::string plain() const {
        std::string m = what();
        std::size_t at = m.find(": error: ");
        return at == std::string::npos ? m : m.erase(at + 2, 7);
    }
};

// One prepared statement; bind with 1-based positions, step() true while it gives rows.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, long long v);
    Statement& bind(int at, double v);
    Statement& bind(int at, std::string_view v);
    Statement& bindBlob(int at, std::string_view bytes);
    Statement& bindNull(int at);
    bool step();
    void run() { while (step()) {} }  // to the end, for a statement that gives no rows
    void reset();

    int columns() const;
    int type(int k) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    std::string name(int k) const;
    bool isNull(int k) const;
    bool isInteger(int k) const;
    long long integer(int k) const;
    double real(int k) const;
    std::string text(int k) const;  // also a blob's bytes
    std::string_view bytes(int k) const;  // the same, valid until the next step

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A file of the archive, opened to be read or to be written. Opened to be written where there is
// none yet, the archive is made under a new name beside `path` and takes `path` with the first
// run added (addRun), only if no other archive has taken that name meanwhile; if no run is
// added, it is removed (it is this process's own) and nothing is left at `path`.
// Opened to be read, nothing is written: an archive the user may read but not write can be.
class Database {
public:
    explicit Database(const std::string& path, bool readOnly = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(std::string_view sql);
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }
    // The file open now: path(), or the name beside it of an archive not yet in place.
    const std::string& file() const { return file_; }
    bool readOnly() const { return readOnly_; }
    // Whether its runs table keeps stopped runs (an archive made before that was kept, and
    // opened only to be read, lacks the two columns; its runs all ran to their end).
    bool keepsStops() const { return keepsStops_; }
    // Whether it keeps the digests of its runs (an archive made before they were kept, opened
    // only to be read, has none; its runs are checked against their stored results files).
    bool keepsDigests() const { return keepsDigests_; }

    // For addRun: a new archive made beside its name given that name; false when another
    // archive took the name meanwhile, which is then the one open (this one removed).
    bool putInPlace();
    // What this connection found sound already, so that each is checked once: runs' daily rows
    // by run and table, and the digests made from runs' stored results files.
    struct Checked {
        std::set<std::pair<long long, std::string>> rows;
        std::map<std::pair<long long, std::string>, std::string> rebuilt;
    };
    Checked& checkedSoFar() { return checked_; }

private:
    void open(const std::string& file);
    void close();

    std::string path_, file_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool inPlace_ = true;
    bool keepsStops_ = true;
    bool keepsDigests_ = true;
    Checked checked_;
};

// A run as the archive holds it.
struct RunInfo {
    long long run = 0;  // its number in the archive
    int season = 0;     // the year of its accounted days
    int seasonRun = 0;  // 1 for the first run of the season added, 2 for the next, ...
    std::string program, build, version, runDate;  // runDate ISO, or "unknown"
    std::string answers;   // the console answers the folder keeps (empty: none kept)
    std::string firstDate, lastDate;  // ISO dates of the first and last accounted day
    int firstKey = 0, lastKey = 0, days = 0;
    std::string status;  // the exit status given, or "unknown"
    bool stopped = false;  // a run that stopped before its end (its results cover fewer days, or none)
    std::string message;   // a stopped run's stop message
    std::string note, added, folder;
    struct File {
        std::string name, role, sha256;  // role: input, output, answers or other
        long long size = 0;
    };
    std::string fingerprint;  // the SHA-256 of its inputs, outputs and answers by name and content
    std::vector<File> files;
};

// Stages of an add, for whoever watches it (a test stops the process at one).
enum class AddStage { filesStored, recordsStored, committing };

struct AddOptions {
    std::optional<int> status;  // the run's exit status, when known
    std::string note;
    // A run that stopped: its folder may hold no results file, an empty one or one cut off
    // inside a day (the whole days before are kept); `message` says why it stopped.
    bool stopped = false;
    std::string message;
    // The folder's other files too (not the run's inputs, outputs or answers): every regular
    // file inside the folder and its subfolders; a link or anything else is left out (warned).
    bool others = false;
    // Told of what is taken but very likely a mistake: carried-over totals (FLOWAC.ALM) that
    // are an earlier run's figures of a day a later rerun of the season replaced; other files
    // left out.
    std::function<void(const std::string&)> warn;
    std::function<void(AddStage)> onStage;
};

// Adds the finished run in folder `runDir`: its inputs, outputs and answers (the files of the
// folder by those names, each a regular file or a link to one, read through the link as the
// programs read it and kept under its name in the folder), and other files as AddOptions says.
// Refuses a folder without a whole results file (the reader's message names the line; a
// stopped run is taken with what it has, its season then from its daily flows when no day was
// written), a run already in the archive (same inputs and outputs) and a folder that cannot be
// read; the archive is then as it was. Returns the run's number.
long long addRun(Database& db, const std::string& runDir, const AddOptions& options = {});

// Every run, by season and the season's run; one run with its files.
std::vector<RunInfo> listRuns(Database& db);
RunInfo findRun(Database& db, std::string_view which);  // "12" (its number) or "2025/2" (season/run)

// The run's daily records as CSV files (diversions.csv, reservoirs.csv, reaches.csv,
// system.csv) in `dir`, which must not exist; the rows checked first. The folder appears whole
// or not at all.
void exportCsv(Database& db, const RunInfo& run, const std::string& dir);
// The run's folder, every file as it was added (its SHA-256 checked), recreated as `dir`, which
// must not exist; the folder appears whole or not at all. A file that an archive made before
// runs were kept by their own names holds under a name outside the folder ("../x") is not
// written: told to `leftOut`, or without it refused.
void exportFiles(Database& db, const RunInfo& run, const std::string& dir,
                 const std::function<void(const std::string&)>& leftOut = {});
// One stored file's bytes, its size and SHA-256 checked.
std::string fileBytes(Database& db, const std::string& sha256);
// The daily rows of `table` (diversion, reservoir, reach or system) of every run checked
// against their digests (or their results files); ArchiveError naming the run when they differ.
void checkRecords(Database& db, std::string_view table);

// Everything held against what it must be: SQLite's integrity check and foreign keys, every
// stored file (its size and SHA-256), every run's provenance and daily rows. The problems found,
// each a message naming the archive (none: the archive is sound).
struct CheckReport {
    std::vector<std::string> problems;
    long long runs = 0, files = 0;
};
CheckReport checkArchive(Database& db);

// Text from an archive or a folder as a terminal shows it safely: control characters (C0, DEL,
// C1, the bidirectional controls) and bytes that are not UTF-8 written as \xHH or \u{HHHH},
// a backslash doubled; the rest as it is.
std::string visible(std::string_view text);

// The SHA-256 of bytes, as 64 lower-case hex digits: the archive's one hash.
std::string sha256(std::string_view bytes);

// The tables of the daily records, each with the CSV file an export writes it to. A row holds
// the run, the ISO date and the record's values, named as the results file's definitions name
// them (the system table: a day's three M records as one row).
struct RecordTable {
    std::string_view table;  // diversion, reservoir, reach, system
    std::string_view csv;    // diversions.csv, ...
};
extern const RecordTable recordTables[4];

}  // namespace archive
