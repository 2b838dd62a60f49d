// The season archive's file: its tables, the add of a run in one transaction, and reading runs
// back (see Archive.h).
#include "Archive.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "Dates.h"
#include "Sha256.h"
#include "Text.h"
#include "flowacct/output/Results.h"
#include "formats/flow/ControlFile.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/Inputs.h"
#include "formats/flow/ReportHeading.h"
#include "formats/flow/Results.h"
#include "formats/flow/ResultsReader.h"
#include "formats/flow/SystemTotals.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Read.h"
#include "records/Write.h"

namespace archive {

namespace fs = std::filesystem;
using formats::flow::ResultRecord;

// ---------------------------------------------------------------------------------------------
// SQLite

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw ArchiveError(std::string(sqlite3_db_filename(db, "main")) + ": error: " + sqlite3_errmsg(db));
}
Statement::~Statement() { sqlite3_finalize(stmt_); }

namespace {
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw ArchiveError(std::string(sqlite3_db_filename(db, "main")) + ": error: " + sqlite3_errmsg(db));
}
}  // namespace

Statement& Statement::bind(int at, long long v) { check(db_, sqlite3_bind_int64(stmt_, at, v)); return *this; }
Statement& Statement::bind(int at, double v) { check(db_, sqlite3_bind_double(stmt_, at, v)); return *this; }
Statement& Statement::bind(int at, std::string_view v) {
    check(db_, sqlite3_bind_text(stmt_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
}
Statement& Statement::bindBlob(int at, std::string_view v) {
    check(db_, sqlite3_bind_blob64(stmt_, at, v.data(), v.size(), SQLITE_TRANSIENT));
    return *this;
}
Statement& Statement::bindNull(int at) { check(db_, sqlite3_bind_null(stmt_, at)); return *this; }
bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    check(db_, rc);
    return rc == SQLITE_ROW;
}
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}
int Statement::columns() const { return sqlite3_column_count(stmt_); }
std::string Statement::name(int k) const { return sqlite3_column_name(stmt_, k); }
bool Statement::isNull(int k) const { return sqlite3_column_type(stmt_, k) == SQLITE_NULL; }
bool Statement::isInteger(int k) const { return sqlite3_column_type(stmt_, k) == SQLITE_INTEGER; }
long long Statement::integer(int k) const { return sqlite3_column_int64(stmt_, k); }
double Statement::real(int k) const { return sqlite3_column_double(stmt_, k); }
std::string Statement::text(int k) const {
    const void* p = sqlite3_column_blob(stmt_, k);
    int n = sqlite3_column_bytes(stmt_, k);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

// ---------------------------------------------------------------------------------------------
// The tables

const RecordTable recordTables[4] = {
    {"diversion", "diversions.csv"}, {"reservoir", "reservoirs.csv"}, {"reach", "reaches.csv"}, {"system", "system.csv"}};

namespace {

// The value columns of a table of D, R or F records: the names of its definition's fields,
// INTEGER for an I field and REAL for an F field.
struct Column {
    std::string name;
    bool integer;
};
std::vector<Column> columnsOf(const formats::Definition& def) {
    std::vector<Column> out;
    std::istringstream names{std::string(def.fields)};
    std::string name;
    for (const records::Item& it : def.layout)
        for (int r = 0; r < it.repeat && (it.edit == records::Edit::I || it.edit == records::Edit::F); ++r) {
            if (!(names >> name)) return out;
            out.push_back({name, it.edit == records::Edit::I});
        }
    return out;
}
// The system table: one row a day, the storage rights' stored amounts and the year-to-date
// totals of its three M records.
std::vector<Column> systemColumns() {
    std::vector<Column> out{{"dateKey", true}};
    for (int k = 1; k <= network::cap::storageRights; ++k) out.push_back({"storageRightStored" + std::to_string(k), false});
    for (int k = 1; k <= formats::flow::yearToDateTotals; ++k) out.push_back({"yearToDate" + std::to_string(k), false});
    return out;
}

const formats::Definition* definitionOf(std::string_view table) {
    if (table == "diversion") return &formats::flow::diversionResultDefinition;
    if (table == "reservoir") return &formats::flow::reservoirResultDefinition;
    if (table == "reach") return &formats::flow::reachResultDefinition;
    return nullptr;
}
std::vector<Column> valueColumns(std::string_view table) {
    const formats::Definition* def = definitionOf(table);
    return def ? columnsOf(*def) : systemColumns();
}

const char* const schema = R"SQL(
CREATE TABLE IF NOT EXISTS file(
  sha256 TEXT PRIMARY KEY,
  size INTEGER NOT NULL,
  zlib BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS run(
  run INTEGER PRIMARY KEY,
  season INTEGER NOT NULL,
  seasonRun INTEGER NOT NULL,
  program TEXT NOT NULL,
  build TEXT NOT NULL,
  version TEXT NOT NULL,
  runDate TEXT NOT NULL,
  answers TEXT,
  firstDate TEXT NOT NULL,
  lastDate TEXT NOT NULL,
  firstKey INTEGER NOT NULL,
  lastKey INTEGER NOT NULL,
  days INTEGER NOT NULL,
  status TEXT NOT NULL,
  stopped INTEGER NOT NULL DEFAULT 0,
  message TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL,
  added TEXT NOT NULL,
  folder TEXT NOT NULL,
  fingerprint TEXT NOT NULL UNIQUE,
  UNIQUE(season, seasonRun));
CREATE TABLE IF NOT EXISTS runFile(
  run INTEGER NOT NULL REFERENCES run(run),
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  sha256 TEXT NOT NULL REFERENCES file(sha256),
  PRIMARY KEY(run, name));
)SQL";

std::string recordTableSql(const RecordTable& t) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(t.table) +
                      "(\n  run INTEGER NOT NULL REFERENCES run(run),\n  date TEXT NOT NULL";
    for (const Column& c : valueColumns(t.table)) sql += ",\n  " + c.name + (c.integer ? " INTEGER" : " REAL");
    sql += ");\n";
    const std::vector<Column> cols = valueColumns(t.table);
    sql += "CREATE INDEX IF NOT EXISTS " + std::string(t.table) + "ByRun ON " + std::string(t.table) + "(run, " +
           cols[0].name + ");\n";
    return sql;
}

}  // namespace

Database::Database(const std::string& path, bool mustExist) : path_(path) {
    struct stat st;
    if (mustExist && ::stat(path.c_str(), &st) != 0)
        throw ArchiveError(path + ": error: no such archive");
    int flags = SQLITE_OPEN_READWRITE | (mustExist ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ArchiveError(path + ": error: " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    try {
        {
            Statement mode(db_, "PRAGMA journal_mode=WAL");
            mode.step();
            if (mode.text(0) != "wal") throw ArchiveError(path + ": error: cannot be kept in WAL mode");
        }
        exec("PRAGMA foreign_keys=ON");
        bool made = false;
        {
            Statement tables(db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'run'");
            tables.step();
            made = tables.integer(0) > 0;
        }
        if (!made && mustExist) throw ArchiveError(path + ": error: not a season archive (it has no runs table)");
        if (!made) {
            std::string sql = schema;
            for (const RecordTable& t : recordTables) sql += recordTableSql(t);
            exec("BEGIN IMMEDIATE");
            exec(sql);
            exec("COMMIT");
        } else {
            // An archive made before runs that stopped were kept: their two columns added when
            // it is opened to be written, read as absent (every run ran to its end) otherwise.
            Statement has(db_, "SELECT COUNT(*) FROM pragma_table_info('run') WHERE name = 'stopped'");
            has.step();
            keepsStops_ = has.integer(0) > 0;
            if (!keepsStops_ && !mustExist) {
                exec("BEGIN IMMEDIATE");
                exec("ALTER TABLE run ADD COLUMN stopped INTEGER NOT NULL DEFAULT 0;"
                     "ALTER TABLE run ADD COLUMN message TEXT NOT NULL DEFAULT '';");
                exec("COMMIT");
                keepsStops_ = true;
            }
        }
    } catch (const ArchiveError& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        // Not an archive (or not a database at all): say which file.
        std::string what = e.what();
        throw ArchiveError(what.rfind(path, 0) == 0 ? what : path + ": error: " + what);
    }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(std::string_view sql) {
    char* err = nullptr;
    std::string s(sql);
    if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw ArchiveError(path_ + ": error: " + why);
    }
}

// ---------------------------------------------------------------------------------------------
// Hash and compression

std::string sha256(std::string_view bytes) {
    return sha256Hex(bytes);
}

namespace {

std::string compress(std::string_view bytes) {
    uLongf n = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
        throw ArchiveError("zlib compression failed");
    out.resize(n);
    return out;
}

std::string decompress(std::string_view packed, long long size, const std::string& what) {
    std::string out(static_cast<std::size_t>(size), '\0');
    uLongf n = static_cast<uLongf>(size);
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                        static_cast<uLong>(packed.size()));
    if (rc != Z_OK || n != static_cast<uLongf>(size)) throw ArchiveError(what + ": error: the stored file is damaged");
    return out;
}

// ---------------------------------------------------------------------------------------------
// The run folder

struct FolderFile {
    std::string name;  // relative to the folder, with '/'
    std::string role;
    std::string bytes;
    std::string sha;
};

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) throw ArchiveError(p.string() + ": error: cannot be read: " + std::strerror(errno));
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        throw ArchiveError(p.string() + ": error: cannot be read whole (it changed while it was read)");
    return bytes;
}

// What a file of a run folder is, by its name: a file the programs read, one they write, the
// console answers, or anything else kept with the run.
std::string roleOf(const std::string& name) {
    static const std::set<std::string> inputs = [] {
        std::set<std::string> names(std::begin(formats::flow::runInputFiles), std::end(formats::flow::runInputFiles));
        names.insert({"STORAL.IND", "STORAL.SPA", "STORAL.UNC", "STORAL.CRY", "STORAL.USE"});
        return names;
    }();
    if (inputs.count(name)) return "input";
    if (name == "answers") return "answers";
    if (name == "FLOWAC.NAL" || name == "FLOWAC.RPT" || name == "STORAL.RPT" || name == "CARRYOUT" ||
        (name.size() == 10 && name.rfind("FLOWAC.R", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[8])) &&
         std::isdigit(static_cast<unsigned char>(name[9]))))
        return "output";
    return "other";
}

// The files of a run folder, but for the archive's own files when it is kept there.
std::vector<FolderFile> readFolder(const std::string& dir, const std::string& archive) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ArchiveError(dir + ": error: not a run folder");
    const fs::path own = fs::weakly_canonical(archive, ec);
    std::vector<FolderFile> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory()) continue;
        std::error_code same;
        const std::string p = fs::weakly_canonical(it->path(), same).string();
        if (p == own.string() || p == own.string() + "-wal" || p == own.string() + "-shm" ||
            p == own.string() + "-journal")
            continue;
        if (!it->is_regular_file())
            throw ArchiveError(it->path().string() + ": error: not a regular file; a run folder holds files only");
        FolderFile f;
        f.name = fs::relative(it->path(), dir).generic_string();
        f.role = roleOf(f.name);
        f.bytes = readBytes(it->path());
        f.sha = sha256(f.bytes);
        files.push_back(std::move(f));
    }
    if (ec) throw ArchiveError(dir + ": error: cannot be read: " + ec.message());
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
    return files;
}

const FolderFile* fileNamed(const std::vector<FolderFile>& files, std::string_view name) {
    for (const FolderFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

// The lists the run wrote its days by (its diversion list, its reservoirs and reaches), from its
// control file and diversion list; none when either is missing or cannot be read (its results
// are then held against their first day).
std::optional<formats::flow::ResultsDay> runLists(const std::vector<FolderFile>& files) {
    const FolderFile* ind = fileNamed(files, "FLOWAC.IND");
    const FolderFile* dpl = fileNamed(files, "FLOWAC.DPL");
    if (!ind || !dpl) return std::nullopt;
    using formats::flow::DiversionRecord;
    using formats::flow::RunControlRecord;
    try {
        platform::InputFile control = platform::InputFile::fromText("FLOWAC.IND", ind->bytes);
        std::string_view first, second;
        if (!control.next(first) || !control.next(second)) return std::nullopt;
        const RunControlRecord c = RunControlRecord::from(records::Record::read(RunControlRecord::layout, {first, second}));
        const network::Profile& p = network::currentProfile;  // the larger tables; the numbers are the same
        if (c.diversionCount < 0 || c.diversionCount > p.diversions || c.reservoirCount < 0 ||
            c.reservoirCount > network::cap::reservoirs || c.reachCount < 0 || c.reachCount > p.reaches)
            return std::nullopt;
        auto s = std::make_unique<network::State>(p);
        s->control.diversionCount = c.diversionCount;
        s->control.reservoirCount = c.reservoirCount;
        s->control.reachCount = c.reachCount;
        platform::InputFile list = platform::InputFile::fromText("FLOWAC.DPL", dpl->bytes);
        std::string_view line;
        for (int i = 1; i <= c.diversionCount; ++i) {
            if (!list.next(line)) return std::nullopt;
            s->divNumber(i) = DiversionRecord::from(records::Record::read(DiversionRecord::layout, line)).divNumber;
        }
        return flowacct::output::resultsDay(*s);
    } catch (const records::ReadError&) {
        return std::nullopt;
    }
}

// Program, build, version and run date from the first day heading of the report.
struct Heading {
    std::string program = "unknown", build = "unknown", version = "unknown", runDate = "unknown";
};
Heading headingOf(const FolderFile* report) {
    Heading h;
    if (!report) return h;
    std::string_view text = report->bytes, previous;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const auto found = formats::flow::readHeading(previous, line)) {
            h.program = found->legacy ? "FLOWAC" : "FLOWACPC";
            h.build = found->legacy ? "legacy" : "current";
            h.version = found->version;
            const std::string& d = found->runDate;
            h.runDate = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
            return h;
        }
        previous = line;
    }
    return h;
}

std::string nowIso() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

class RecordInserter {
public:
    RecordInserter(sqlite3* db, long long run) : run_(run) {
        for (const RecordTable& t : recordTables) {
            const std::vector<Column> cols = valueColumns(t.table);
            std::string sql = "INSERT INTO " + std::string(t.table) + " VALUES(?1, ?2";
            for (std::size_t k = 0; k < cols.size(); ++k) sql += ", ?" + std::to_string(k + 3);
            sql += ")";
            insert_.emplace_back(std::make_unique<Statement>(db, sql));
        }
        system_.assign(valueColumns("system").size(), std::nan(""));
    }

    void add(const ResultRecord& r) {
        using namespace formats::flow;
        const char type = r.frame.type;
        if (type == SystemResult::type) {
            std::size_t at = r.frame.id == SystemResult::storageRights1to5    ? 1
                             : r.frame.id == SystemResult::storageRights6and7 ? 6
                                                                               : 1 + network::cap::storageRights;
            for (int k = 0; k < r.values && at + static_cast<std::size_t>(k) < system_.size(); ++k)
                system_[at + static_cast<std::size_t>(k)] = r.overflowed(k) ? std::nan("") : r.value[static_cast<std::size_t>(k)];
            if (r.frame.id == SystemResult::yearTotals) {
                Statement& s = *insert_[3];
                s.bind(1, run_).bind(2, tools::isoDate(r.frame.dateKey)).bind(3, static_cast<long long>(r.frame.dateKey));
                for (std::size_t k = 1; k < system_.size(); ++k) {
                    if (std::isnan(system_[k])) s.bindNull(static_cast<int>(k) + 3);
                    else s.bind(static_cast<int>(k) + 3, system_[k]);
                }
                s.run();
                s.reset();
                system_.assign(system_.size(), std::nan(""));
            }
            return;
        }
        std::size_t t = type == DiversionResult::type ? 0 : type == ReservoirResult::type ? 1 : 2;
        Statement& s = *insert_[t];
        const std::vector<Column>& cols = t == 0 ? div_ : t == 1 ? res_ : reach_;
        s.bind(1, run_).bind(2, tools::isoDate(r.frame.dateKey));
        s.bind(3, static_cast<long long>(r.frame.id)).bind(4, static_cast<long long>(r.frame.dateKey));
        for (int k = 0; k < r.values; ++k) {
            const int at = k + 5;
            if (r.overflowed(k)) s.bindNull(at);
            else if (cols[static_cast<std::size_t>(k) + 2].integer) s.bind(at, std::llround(r.value[static_cast<std::size_t>(k)]));
            else s.bind(at, r.value[static_cast<std::size_t>(k)]);
        }
        s.run();
        s.reset();
    }

private:
    long long run_;
    std::vector<std::unique_ptr<Statement>> insert_;
    std::vector<double> system_;
    const std::vector<Column> div_ = valueColumns("diversion"), res_ = valueColumns("reservoir"),
                              reach_ = valueColumns("reach");
};

// The location of a reader's problem as FILE:LINE:COL: error: what.
std::string diagnostic(const records::Problem& p) {
    std::string where = p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string());
    std::string what = p.message;
    if (what.rfind(where + ": ", 0) == 0) what = what.substr(where.size() + 2);
    return where + (p.firstColumn > 0 ? ":" + std::to_string(p.firstColumn) : std::string()) + ": error: " + what;
}

struct Transaction {
    Database& db;
    bool done = false;
    explicit Transaction(Database& d) : db(d) { db.exec("BEGIN IMMEDIATE"); }
    void commit() {
        db.exec("COMMIT");
        done = true;
    }
    ~Transaction() {
        if (!done) sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

// The carried-over system totals a run read (its FLOWAC.ALM, unless its answers took the system
// totals from FLOSYS.IND) against the runs of the season that hold that day: when they are the
// figures of one run and a run added after it gives that day other figures, the run carried
// over from results that a rerun replaced. Empty when there is nothing to say.
std::string replacedCarryover(Database& db, const std::vector<FolderFile>& files, int season, const std::string& folder) {
    const FolderFile* alm = fileNamed(files, "FLOWAC.ALM");
    if (!alm) return {};
    if (const FolderFile* answers = fileNamed(files, "answers")) {
        std::istringstream a(answers->bytes);
        std::string first, canal, system;
        std::getline(a, first);
        std::getline(a, canal);
        std::getline(a, system);
        if (!first.empty() && first[0] == 'Y' && !system.empty() && system[0] == 'Y') return {};  // FLOSYS.IND read
    }
    using formats::flow::SystemRecord;
    std::istringstream lines(alm->bytes);
    std::string line;
    std::optional<SystemRecord> totals;
    for (int no = 1; std::getline(lines, line); ++no) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            SystemRecord m = SystemRecord::from(records::Record::read(SystemRecord::layout, line));
            if (m.number == SystemRecord::yearTotals) totals = m;
        } catch (const records::ReadError&) {
            return {};  // the run's own stop, not the archive's to tell
        }
    }
    if (!totals) return {};
    std::string sql = "SELECT r.seasonRun";
    for (int y = 1; y <= formats::flow::yearToDateTotals; ++y) sql += ", s.yearToDate" + std::to_string(y);
    sql += " FROM system s JOIN run r USING(run) WHERE r.season = ?1 AND s.dateKey = ?2 ORDER BY r.seasonRun";
    Statement s(db.handle(), sql);
    s.bind(1, static_cast<long long>(season)).bind(2, static_cast<long long>(totals->dateKey));
    struct Held {
        long long seasonRun;
        bool same;
    };
    std::vector<Held> held;
    while (s.step()) {
        bool same = true;
        for (int y = 0; y < formats::flow::yearToDateTotals; ++y)
            same = same && !s.isNull(y + 1) && std::fabs(s.real(y + 1) - totals->value[static_cast<std::size_t>(y)]) < 0.05;
        held.push_back({s.integer(0), same});
    }
    auto source = std::find_if(held.rbegin(), held.rend(), [](const Held& h) { return h.same; });
    if (source == held.rend()) return {};
    for (const Held& h : held)
        if (h.seasonRun > source->seasonRun && !h.same) {
            const std::string of = std::to_string(season) + "/";
            return folder + "/FLOWAC.ALM: warning: the carried-over totals of " +
                   tools::isoDate(totals->dateKey) + " are run " + of + std::to_string(source->seasonRun) +
                   "'s, but run " + of + std::to_string(h.seasonRun) +
                   ", added after it, gives that day other totals (a rerun replaced it): carry over from run " + of +
                   std::to_string(h.seasonRun) + "'s results";
        }
    return {};
}

}  // namespace

long long addRun(Database& db, const std::string& runDir, const AddOptions& options) {
    auto stage = [&](AddStage s) {
        if (options.onStage) options.onStage(s);
    };
    std::vector<FolderFile> files = readFolder(runDir, db.path());
    const std::string folder = fs::path(runDir).lexically_normal().generic_string();
    const FolderFile* nal = fileNamed(files, "FLOWAC.NAL");
    if (!nal && !options.stopped)
        throw ArchiveError(folder + "/FLOWAC.NAL: error: no results file; the folder is not of a finished run");

    // Read the whole results file before anything is written.
    struct Refuse : records::ProblemSink {
        void error(records::Problem p) override { throw ArchiveError(diagnostic(p)); }
    } refuse;
    const std::string nalName = folder + "/FLOWAC.NAL";
    const std::optional<formats::flow::ResultsDay> lists = runLists(files);
    std::vector<ResultRecord> records;
    int sixAndSeven = 0;  // values of the storage rights 6 and 7 record: 1 in the legacy build
    try {
        platform::InputFile in = platform::InputFile::fromText(nalName, nal ? nal->bytes : std::string());
        formats::flow::ResultsReader reader = lists ? formats::flow::ResultsReader(nalName, refuse, *lists)
                                                    : formats::flow::ResultsReader(nalName, refuse);
        std::string_view line;
        ResultRecord r;
        while (in.next(line)) {
            reader.read(line, in.lineNo(), r);
            if (r.frame.type == formats::flow::SystemResult::type &&
                r.frame.id == formats::flow::SystemResult::storageRights6and7)
                sixAndSeven = r.values;
            r.line = {};
            r.layout = nullptr;
            records.push_back(r);
        }
        reader.finish();
    } catch (const ArchiveError&) {
        if (!options.stopped) throw;
        // A stopped run's results end where it stopped: its whole days are kept, the day it was
        // cut off in is not.
        const int cut = records.empty() ? 0 : records.back().frame.dateKey;
        while (!records.empty() && records.back().frame.dateKey == cut) records.pop_back();
    }
    int firstKey = 0, lastKey = 0;
    std::set<int> days;
    for (const ResultRecord& rec : records) {
        firstKey = firstKey ? std::min(firstKey, rec.frame.dateKey) : rec.frame.dateKey;
        lastKey = std::max(lastKey, rec.frame.dateKey);
        days.insert(rec.frame.dateKey);
    }

    // The run's fingerprint: its inputs, outputs and answers by name and content.
    std::string print;
    for (const FolderFile& f : files)
        if (f.role != "other") print += f.role + " " + f.name + " " + f.sha + "\n";
    const std::string fingerprint = sha256(print);
    Heading heading = headingOf(fileNamed(files, "FLOWAC.RPT"));
    if (heading.program == "unknown") {  // no day heading in the report: the build by the results
        heading.program = sixAndSeven == 1 ? "FLOWAC" : "FLOWACPC";
        heading.build = sixAndSeven == 1 ? "legacy" : "current";
    }
    const FolderFile* answers = fileNamed(files, "answers");
    int season = firstKey / 1000;
    if (!season) {
        // No day written (a run that stopped on its inputs): the season of its daily flows.
        if (const FolderFile* hsf = fileNamed(files, "FLOWAC.HSF")) {
            std::istringstream lines(hsf->bytes);
            std::string first;
            formats::flow::FlowRecord flow;
            if (std::getline(lines, first) && formats::flow::FlowRecord::fromPlain(first, flow)) season = flow.year;
        }
    }

    Transaction tx(db);
    const std::string replaced = options.warn ? replacedCarryover(db, files, season, folder) : std::string();
    {
        Statement same(db.handle(), "SELECT run, season, seasonRun FROM run WHERE fingerprint = ?1");
        same.bind(1, fingerprint);
        if (same.step())
            throw ArchiveError(folder + ": error: this run is in the archive already, as run " +
                               std::to_string(same.integer(0)) + " (season " + std::to_string(same.integer(1)) +
                               ", run " + std::to_string(same.integer(2)) + ")");
    }
    long long seasonRun = 1;
    {
        Statement n(db.handle(), "SELECT COALESCE(MAX(seasonRun), 0) + 1 FROM run WHERE season = ?1");
        n.bind(1, static_cast<long long>(season));
        n.step();
        seasonRun = n.integer(0);
    }
    Statement insertRun(db.handle(),
                        "INSERT INTO run(season, seasonRun, program, build, version, runDate, answers, firstDate, "
                        "lastDate, firstKey, lastKey, days, status, note, added, folder, fingerprint, stopped, message) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    insertRun.bind(1, static_cast<long long>(season)).bind(2, seasonRun);
    insertRun.bind(3, heading.program).bind(4, heading.build).bind(5, heading.version).bind(6, heading.runDate);
    if (answers) insertRun.bind(7, answers->bytes);
    else insertRun.bindNull(7);
    insertRun.bind(8, firstKey ? tools::isoDate(firstKey) : std::string("none"));
    insertRun.bind(9, lastKey ? tools::isoDate(lastKey) : std::string("none"));
    insertRun.bind(10, static_cast<long long>(firstKey)).bind(11, static_cast<long long>(lastKey));
    insertRun.bind(12, static_cast<long long>(days.size()));
    insertRun.bind(13, options.status ? std::to_string(*options.status) : std::string("unknown"));
    insertRun.bind(14, options.note).bind(15, nowIso()).bind(16, fs::absolute(folder).lexically_normal().generic_string());
    insertRun.bind(17, fingerprint);
    insertRun.bind(18, static_cast<long long>(options.stopped)).bind(19, options.message);
    insertRun.run();
    const long long run = sqlite3_last_insert_rowid(db.handle());

    Statement haveFile(db.handle(), "SELECT 1 FROM file WHERE sha256 = ?1");
    Statement insertFile(db.handle(), "INSERT INTO file(sha256, size, zlib) VALUES(?1, ?2, ?3)");
    Statement insertRunFile(db.handle(), "INSERT INTO runFile(run, name, role, sha256) VALUES(?1, ?2, ?3, ?4)");
    for (const FolderFile& f : files) {
        haveFile.bind(1, f.sha);
        if (!haveFile.step()) {
            insertFile.bind(1, f.sha).bind(2, static_cast<long long>(f.bytes.size())).bindBlob(3, compress(f.bytes));
            insertFile.run();
            insertFile.reset();
        }
        haveFile.reset();
        insertRunFile.bind(1, run).bind(2, f.name).bind(3, f.role).bind(4, f.sha);
        insertRunFile.run();
        insertRunFile.reset();
    }
    stage(AddStage::filesStored);

    RecordInserter inserter(db.handle(), run);
    for (const ResultRecord& rec : records) inserter.add(rec);
    stage(AddStage::recordsStored);

    stage(AddStage::committing);
    tx.commit();
    if (!replaced.empty()) options.warn(replaced);
    return run;
}

// ---------------------------------------------------------------------------------------------
// Reading runs back

namespace {

// The columns runFrom reads, as the archive `db` holds them.
std::string runColumns(const Database& db) {
    return std::string("run, season, seasonRun, program, build, version, runDate, COALESCE(answers, ''), firstDate, "
                       "lastDate, firstKey, lastKey, days, status, note, added, folder, ") +
           (db.keepsStops() ? "stopped, message" : "0, ''");
}

RunInfo runFrom(const Statement& s) {
    RunInfo r;
    r.run = s.integer(0);
    r.season = static_cast<int>(s.integer(1));
    r.seasonRun = static_cast<int>(s.integer(2));
    r.program = s.text(3);
    r.build = s.text(4);
    r.version = s.text(5);
    r.runDate = s.text(6);
    r.answers = s.text(7);
    r.firstDate = s.text(8);
    r.lastDate = s.text(9);
    r.firstKey = static_cast<int>(s.integer(10));
    r.lastKey = static_cast<int>(s.integer(11));
    r.days = static_cast<int>(s.integer(12));
    r.status = s.text(13);
    r.note = s.text(14);
    r.added = s.text(15);
    r.folder = s.text(16);
    r.stopped = s.integer(17) != 0;
    r.message = s.text(18);
    return r;
}

void loadFiles(Database& db, RunInfo& r) {
    Statement s(db.handle(),
                "SELECT f.name, f.role, f.sha256, x.size FROM runFile f JOIN file x USING(sha256) WHERE f.run = ?1 "
                "ORDER BY f.name");
    s.bind(1, r.run);
    while (s.step()) r.files.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
}

void makeFolder(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) != 0) {
        if (errno == EEXIST) throw ArchiveError(dir + ": error: exists already; name a new folder");
        throw ArchiveError(dir + ": error: cannot be created: " + std::strerror(errno));
    }
}

void writeNew(const std::string& path, std::string_view bytes) {
    std::unique_ptr<platform::OutputFile> f;
    try {
        f = platform::OutputFile::create(path);
        f->write(bytes);
        f->flush();
    } catch (const platform::FileError& e) {
        throw ArchiveError(std::string(e.what()));
    }
}

// A real as the results file writes it (one decimal) when that is exact, else in full.
std::string realText(double v) {
    const std::string shown = tools::oneDecimal(v);
    if (std::strtod(shown.c_str(), nullptr) == v) return shown;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

}  // namespace

std::vector<RunInfo> listRuns(Database& db) {
    Statement s(db.handle(), std::string("SELECT ") + runColumns(db) + " FROM run ORDER BY season, seasonRun");
    std::vector<RunInfo> out;
    while (s.step()) out.push_back(runFrom(s));
    return out;
}

RunInfo findRun(Database& db, std::string_view which) {
    std::string w(which);
    std::size_t slash = w.find('/');
    auto number = [&](const std::string& t, long long& v) {
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return ec == std::errc() && p == t.data() + t.size() && !t.empty();
    };
    long long a = 0, b = 0;
    std::unique_ptr<Statement> s;
    if (slash == std::string::npos && number(w, a)) {
        s = std::make_unique<Statement>(db.handle(), std::string("SELECT ") + runColumns(db) + " FROM run WHERE run = ?1");
        s->bind(1, a);
    } else if (slash != std::string::npos && number(w.substr(0, slash), a) && number(w.substr(slash + 1), b)) {
        s = std::make_unique<Statement>(db.handle(), std::string("SELECT ") + runColumns(db) +
                                                         " FROM run WHERE season = ?1 AND seasonRun = ?2");
        s->bind(1, a).bind(2, b);
    } else {
        throw ArchiveError(db.path() + ": error: \"" + w + "\" names no run; give its number or SEASON/N");
    }
    if (!s->step()) throw ArchiveError(db.path() + ": error: no run " + w + " in the archive");
    RunInfo r = runFrom(*s);
    loadFiles(db, r);
    return r;
}

std::string fileBytes(Database& db, const std::string& sha) {
    Statement s(db.handle(), "SELECT size, zlib FROM file WHERE sha256 = ?1");
    s.bind(1, sha);
    if (!s.step()) throw ArchiveError(db.path() + ": error: no stored file " + sha);
    std::string bytes = decompress(s.text(1), s.integer(0), db.path() + ": file " + sha);
    if (sha256(bytes) != sha) throw ArchiveError(db.path() + ": error: stored file " + sha + " does not match its SHA-256");
    return bytes;
}

void exportFiles(Database& db, const RunInfo& run, const std::string& dir) {
    // Every file is read back and checked before the folder is made.
    std::vector<std::pair<std::string, std::string>> out;
    for (const RunInfo::File& f : run.files) {
        fs::path rel(f.name);
        if (rel.is_absolute() || f.name.find("..") != std::string::npos)
            throw ArchiveError(db.path() + ": error: run " + std::to_string(run.run) + " holds a file outside its folder: " + f.name);
        out.emplace_back(f.name, fileBytes(db, f.sha256));
    }
    makeFolder(dir);
    for (const auto& [name, bytes] : out) {
        fs::path p = fs::path(dir) / name;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        if (ec) throw ArchiveError(p.parent_path().string() + ": error: cannot be created: " + ec.message());
        writeNew(p.string(), bytes);
    }
}

void exportCsv(Database& db, const RunInfo& run, const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const RecordTable& t : recordTables) {
        Statement s(db.handle(), "SELECT * FROM " + std::string(t.table) + " WHERE run = ?1 ORDER BY rowid");
        s.bind(1, run.run);
        std::string csv;
        for (int k = 1; k < s.columns(); ++k) csv += (k > 1 ? "," : "") + s.name(k);
        csv += "\n";
        while (s.step()) {
            for (int k = 1; k < s.columns(); ++k) {
                if (k > 1) csv += ",";
                if (s.isNull(k)) continue;
                csv += s.isInteger(k) ? std::to_string(s.integer(k))
                       : k == 1       ? s.text(k)  // the ISO date
                                      : realText(s.real(k));
            }
            csv += "\n";
        }
        out.emplace_back(std::string(t.csv), std::move(csv));
    }
    makeFolder(dir);
    for (const auto& [name, csv] : out) writeNew(dir + "/" + name, csv);
}

}  // namespace archive
