// The season archive's file: its tables, the add of a run in one transaction, and reading runs
// back (see Archive.h).
#include "Archive.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <tuple>

#include "Dates.h"
#include "RunFiles.h"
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
#include "platform/LineEnds.h"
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
int Statement::type(int k) const { return sqlite3_column_type(stmt_, k); }
std::string Statement::name(int k) const { return sqlite3_column_name(stmt_, k); }
bool Statement::isNull(int k) const { return sqlite3_column_type(stmt_, k) == SQLITE_NULL; }
bool Statement::isInteger(int k) const { return sqlite3_column_type(stmt_, k) == SQLITE_INTEGER; }
long long Statement::integer(int k) const { return sqlite3_column_int64(stmt_, k); }
double Statement::real(int k) const { return sqlite3_column_double(stmt_, k); }
std::string_view Statement::bytes(int k) const {
    const void* p = sqlite3_column_blob(stmt_, k);
    int n = sqlite3_column_bytes(stmt_, k);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
}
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

// The digests an add keeps of a run: of its provenance (part "run": the run's row and its files)
// and of its rows of each table of daily records (part: the table's name).
const char* const digestSchema = R"SQL(
CREATE TABLE IF NOT EXISTS runDigest(
  run INTEGER NOT NULL REFERENCES run(run),
  part TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  PRIMARY KEY(run, part));
)SQL";

std::string tablesSql() {
    std::string sql = schema;
    for (const RecordTable& t : recordTables) sql += recordTableSql(t);
    return sql;
}

// ---------------------------------------------------------------------------------------------
// The schema an archive must have

// One object of sqlite_master: its type, name, table and statement, the statement's white
// space made single spaces (none beside brackets and commas).
struct SchemaObject {
    std::string type, name, table, sql;
    bool operator==(const SchemaObject&) const = default;
    bool operator<(const SchemaObject& o) const { return std::tie(name, type, table, sql) < std::tie(o.name, o.type, o.table, o.sql); }
};
using Schema = std::vector<SchemaObject>;

std::string normalSql(std::string_view sql) {
    std::string out;
    bool space = false;
    for (char c : sql) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = true;
            continue;
        }
        const bool tight = c == '(' || c == ')' || c == ',';
        if (space && !out.empty() && !tight && out.back() != '(' && out.back() != ',') out += ' ';
        space = false;
        out += c;
    }
    return out;
}

Schema schemaOf(sqlite3* db) {
    Statement s(db, "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master");
    Schema out;
    while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), normalSql(s.text(3))});
    std::sort(out.begin(), out.end());
    return out;
}

// The schemas this archive has had, each as its own statements make it (on a database in
// memory): the first (runs without the stopped runs' columns), that one opened to be written
// later (the columns added at the end), the one with them from the start, and those two with
// the runs' digests.
struct Variant {
    Schema schema;
    bool stops, digests;
};
const std::vector<Variant>& knownSchemas() {
    static const std::vector<Variant> variants = [] {
        auto make = [](const std::vector<std::string>& steps) {
            sqlite3* db = nullptr;
            sqlite3_open(":memory:", &db);
            for (const std::string& sql : steps)
                if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    throw ArchiveError(std::string("the archive's own schema cannot be made: ") + sqlite3_errmsg(db));
            Schema s = schemaOf(db);
            sqlite3_close(db);
            return s;
        };
        const std::string dropStops = "ALTER TABLE run DROP COLUMN stopped; ALTER TABLE run DROP COLUMN message;";
        const std::string addStops = "ALTER TABLE run ADD COLUMN stopped INTEGER NOT NULL DEFAULT 0;"
                                     "ALTER TABLE run ADD COLUMN message TEXT NOT NULL DEFAULT '';";
        return std::vector<Variant>{
            {make({tablesSql(), digestSchema}), true, true},
            {make({tablesSql()}), true, false},
            {make({tablesSql(), dropStops}), false, false},
            {make({tablesSql(), dropStops, addStops}), true, false},
            {make({tablesSql(), dropStops, addStops, digestSchema}), true, true},
        };
    }();
    return variants;
}

// What differs between a schema found and one expected, in words ("a view run in place of the
// table", "trigger t, which is not of an archive").
std::vector<std::string> differences(const Schema& found, const Schema& expected) {
    std::map<std::string, const SchemaObject*> want, have;
    for (const SchemaObject& o : expected) want[o.name] = &o;
    for (const SchemaObject& o : found) have[o.name] = &o;
    std::vector<std::string> out;
    for (const auto& [name, o] : want) {
        auto h = have.find(name);
        if (h == have.end()) out.push_back(o->type + " " + visible(name) + " is missing");
        else if (h->second->type != o->type)
            out.push_back("a " + visible(h->second->type) + " " + visible(name) + " in place of the " + o->type);
        else if (*h->second != *o) out.push_back(o->type + " " + visible(name) + " is not the archive's (" + visible(h->second->sql) + ")");
    }
    for (const auto& [name, o] : have)
        if (!want.count(name)) out.push_back(visible(o->type) + " " + visible(name) + ", which is not of a season archive");
    return out;
}

// The known schema that `found` is; ArchiveError naming what differs from the nearest one.
const Variant& matchSchema(const Schema& found, const std::string& path) {
    const Variant* nearest = nullptr;
    std::vector<std::string> least;
    for (const Variant& v : knownSchemas()) {
        if (found == v.schema) return v;
        std::vector<std::string> d = differences(found, v.schema);
        if (!nearest || d.size() < least.size()) nearest = &v, least = std::move(d);
    }
    std::string what;
    for (const std::string& d : least) what += (what.empty() ? "" : "; ") + d;
    throw ArchiveError(path + ": error: not a season archive as this program keeps one, so it was not used: " + what);
}

bool readOnlyFailure(int rc) {
    const int base = rc & 0xff;
    return base == SQLITE_READONLY || base == SQLITE_CANTOPEN;
}

// A file name as an SQLite URI ("file:" and the name, % and the URI's own characters escaped).
std::string fileUri(const std::string& path) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') out += static_cast<char>(c);
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The file

Database::Database(const std::string& path, bool readOnly) : path_(path), file_(path), readOnly_(readOnly) {
    if (readOnly) {
        if (!nameTaken(path)) throw ArchiveError(path + ": error: no such archive");
        open(path);
    } else if (!nameTaken(path)) {
        // A new archive: made whole beside its name, which it takes with its first run.
        file_ = newFileBeside(path);
        inPlace_ = false;
        try {
            open(file_);
        } catch (...) {
            removeMadeArchive(file_);
            throw;
        }
    } else {
        open(path);
    }
}

Database::~Database() {
    close();
    if (!inPlace_) removeMadeArchive(file_);  // made by this process, and no run was added
}

void Database::close() {
    sqlite3_close(db_);
    db_ = nullptr;
}

void Database::open(const std::string& file) {
    file_ = file;
    checked_ = {};
    auto connect = [&](const std::string& name, int flags) {
        close();
        if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
            close();
            throw ArchiveError(path_ + ": error: " + why);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Defensive: no writes to the schema or SQLite's own tables, no functions with side
        // effects from the schema, no triggers or views at all.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_busy_timeout(db_, 10000);
    };
    auto walMode = [&] {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        mode.step();
        if (mode.text(0) != "wal") throw ArchiveError(path_ + ": error: cannot be kept in WAL mode");
    };
    try {
        connect(file, readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1)
            throw ArchiveError(path_ + ": error: cannot be written by this user; it can only be read (list, show, export, check)");
        exec("PRAGMA trusted_schema=OFF");
        exec("PRAGMA cell_size_check=ON");
        // The schema, before anything else is read.
        Schema found;
        try {
            found = schemaOf(db_);
        } catch (const ArchiveError&) {
            // Read-only in a folder this user cannot write, SQLite cannot make the -shm file that a
            // WAL archive is read with: with no add under way (no -wal file), read as it stands.
            if (!readOnly_ || !readOnlyFailure(sqlite3_extended_errcode(db_))) throw;
            struct stat st;
            if (::stat((file + "-wal").c_str(), &st) == 0 && st.st_size > 0)
                throw ArchiveError(path_ + ": error: cannot be read by this user while a run is being added, or after an add "
                                   "was cut off (" + file + "-wal is there and its folder cannot be written); try again, "
                                   "or open it once as a user who can write the folder");
            connect(fileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            exec("PRAGMA trusted_schema=OFF");
            found = schemaOf(db_);
        }
        if (found.empty()) {
            if (readOnly_) throw ArchiveError(path_ + ": error: not a season archive (it has no tables)");
            // A new archive (or an empty file given to be one): its tables.
            walMode();
            exec("BEGIN IMMEDIATE");
            exec(tablesSql() + digestSchema);
            exec("COMMIT");
            found = schemaOf(db_);
        } else if (!readOnly_) {
            walMode();
        }
        const Variant* v = &matchSchema(found, path_);
        if (!readOnly_ && !(v->stops && v->digests)) {
            // An archive made before stopped runs or digests were kept, opened to be written:
            // the stopped runs' two columns and the digests' table added (by whichever writer
            // comes first). Read only, it is read as it is.
            exec("BEGIN IMMEDIATE");
            bool stops = false;
            {
                Statement has(db_, "SELECT COUNT(*) FROM pragma_table_info('run') WHERE name = 'stopped'");
                has.step();
                stops = has.integer(0) > 0;
            }
            if (!stops)
                exec("ALTER TABLE run ADD COLUMN stopped INTEGER NOT NULL DEFAULT 0;"
                     "ALTER TABLE run ADD COLUMN message TEXT NOT NULL DEFAULT '';");
            exec(digestSchema);
            exec("COMMIT");
            v = &matchSchema(schemaOf(db_), path_);
        }
        keepsStops_ = v->stops;
        keepsDigests_ = v->digests;
        exec("PRAGMA foreign_keys=ON");
    } catch (const ArchiveError& e) {
        close();
        // Not an archive (or not a database at all): say which file.
        std::string what = e.what();
        throw ArchiveError(what.rfind(path_, 0) == 0 ? what : path_ + ": error: " + what);
    }
}

bool Database::putInPlace() {
    if (inPlace_) return true;
    // Everything in the file itself, on the disk, before it takes the name.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    close();
    const std::string made = file_;
    bool placed = false;
    try {
        syncFile(made);
        placed = placeIfFree(made, path_);
    } catch (...) {
        removeMadeArchive(made);
        inPlace_ = true;
        throw;
    }
    removeMadeArchive(made);  // when placed: only what SQLite may have left beside its old name
    inPlace_ = true;
    open(path_);
    return placed;
}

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
// Hash, compression and text

std::string sha256(std::string_view bytes) {
    return sha256Hex(bytes);
}

std::string visible(std::string_view text) {
    std::string out;
    auto hex = [&](const char* format, unsigned v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, format, v);
        out += buf;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) hex("\\x%02x", c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence, whole and shortest, or its first byte shown as a byte.
        const int n = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        unsigned cp = n == 4 ? c & 7u : n == 3 ? c & 15u : c & 31u;
        bool whole = n > 0 && i + static_cast<std::size_t>(n) <= text.size();
        for (int k = 1; whole && k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = (t & 0xc0) == 0x80;
            cp = cp << 6 | (t & 0x3fu);
        }
        whole = whole && !(n == 3 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) && !(n == 4 && (cp < 0x10000 || cp > 0x10ffff));
        if (!whole) {
            hex("\\x%02x", c);
            ++i;
            continue;
        }
        const bool control = (cp >= 0x80 && cp < 0xa0) || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) ||
                             cp == 0x200e || cp == 0x200f || cp == 0x061c;
        if (control) hex("\\u{%04x}", cp);
        else out.append(text.substr(i, static_cast<std::size_t>(n)));
        i += static_cast<std::size_t>(n);
    }
    return out;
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

// A stored file's bytes, `size` long; `what` names it. A size outside the bound is damage, not
// an allocation.
std::string decompress(std::string_view packed, long long size, const std::string& what) {
    if (size < 0 || size > maxFileBytes)
        throw ArchiveError(what + " is damaged: its size, " + std::to_string(size) + ", is outside 0 to " +
                           std::to_string(maxFileBytes) + " bytes");
    std::string out(static_cast<std::size_t>(size), '\0');
    uLongf n = static_cast<uLongf>(size);
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                        static_cast<uLong>(packed.size()));
    if (rc != Z_OK || n != static_cast<uLongf>(size))
        throw ArchiveError(what + " is damaged: it does not decompress to its " + std::to_string(size) + " bytes");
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

// The files of a run folder to keep: the run's own (inputs, outputs, answers) by their names in
// the folder, each read as the programs read it (through a link); with `others`, every other
// regular file inside the folder and its subfolders, but for the archive's own files when it
// is kept there; a link or anything else among those is left out and told to `warn`.
std::vector<FolderFile> readFolder(const std::string& dir, const Database& db, const AddOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ArchiveError(dir + ": error: not a run folder");
    std::vector<FolderFile> files;
    auto keep = [&](const fs::path& path, std::string name, bool followLink) {
        FolderFile f;
        f.role = roleOf(name);
        f.name = std::move(name);
        f.bytes = readRegularFile(path.string(), followLink);
        f.sha = sha256(f.bytes);
        files.push_back(std::move(f));
    };
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (roleOf(name) == "other") continue;
        const Found found = whatIs(it->path().string());
        if (found == Found::nothing) continue;  // a link to nothing: not there for the run
        if (options.stopped && found == Found::other) {
            // What a stopped run may have stopped on (a folder or FIFO by an input's name): said, not kept.
            if (options.warn) options.warn(visible(it->path().string()) + ": warning: not a regular file, not kept");
            continue;
        }
        keep(it->path(), name, true);
    }
    if (ec) throw ArchiveError(dir + ": error: cannot be read: " + ec.message());
    if (options.others) {
        // The archive's own files, wherever its name leads.
        std::set<std::string> own;
        for (const std::string& a : {db.path(), db.file()})
            for (const char* end : {"", "-wal", "-shm", "-journal"}) own.insert(fs::weakly_canonical(a + end, ec).string());
        auto warn = [&](const std::string& what) {
            if (options.warn) options.warn(what);
        };
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            const std::string name = p.lexically_relative(dir).generic_string();
            const fs::file_status st = it->symlink_status(ec);
            if (ec) break;
            if (fs::is_directory(st) || (it.depth() == 0 && roleOf(name) != "other")) continue;
            std::error_code canonical;
            if (own.count((fs::weakly_canonical(p.parent_path(), canonical) / p.filename()).string())) continue;
            if (fs::is_symlink(st) || isLink(p.string())) {
                warn(visible(p.string()) + ": warning: a link, not kept (only regular files inside the folder are)");
            } else if (!fs::is_regular_file(st)) {
                warn(visible(p.string()) + ": warning: not a regular file, not kept");
            } else {
                keep(p, name, false);
            }
        }
        if (ec) throw ArchiveError(dir + ": error: cannot be read: " + ec.message());
    }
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
// The date keys that a message names a day by ("of 2011226", "after 2011226", "day, 2011226"),
// each with its ISO date beside it: "of 2011226 (2011-08-14)".
std::string withIsoDates(const std::string& message) {
    std::string out;
    for (std::size_t i = 0; i < message.size();) {
        const bool named = i >= 3 && (message.compare(i - 3, 3, "of ") == 0 || message.compare(i - 3, 3, "er ") == 0 ||
                                      message.compare(i - 3, 3, "ay ") == 0 || message.compare(i - 3, 3, "y, ") == 0);
        std::size_t end = i;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
        const bool key = named && end - i == 7 && (end == message.size() || !std::isalnum(static_cast<unsigned char>(message[end])));
        if (end == i) {
            out += message[i++];
            continue;
        }
        out.append(message, i, end - i);
        if (key) {
            const int k = std::stoi(message.substr(i, 7));
            const std::string iso = tools::isoDate(k);
            if (iso != std::to_string(k)) out += " (" + iso + ")";
        }
        i = end;
    }
    return out;
}

std::string diagnostic(const records::Problem& p) {
    std::string where = p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string());
    std::string what = p.message;
    if (what.rfind(where + ": ", 0) == 0) what = what.substr(where.size() + 2);
    return where + (p.firstColumn > 0 ? ":" + std::to_string(p.firstColumn) : std::string()) + ": error: " +
           withIsoDates(what);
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

// The whole days of a run's results file (none: no file), read against the run's lists. A
// results file that is not whole is refused, naming the line, unless the run stopped: a stopped
// run's results end where it stopped, its whole days kept, the day it was cut off in not.
struct RunResults {
    std::vector<ResultRecord> records;
    int sixAndSeven = 0;  // values of the storage rights 6 and 7 record: 1 in the legacy build
};
RunResults readRunResults(const std::string& nalName, const std::vector<FolderFile>& files, bool stopped) {
    struct Refuse : records::ProblemSink {
        void error(records::Problem p) override { throw ArchiveError(diagnostic(p)); }
    } refuse;
    const FolderFile* nal = fileNamed(files, "FLOWAC.NAL");
    const std::optional<formats::flow::ResultsDay> lists = runLists(files);
    RunResults out;
    std::vector<ResultRecord>& records = out.records;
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
                out.sixAndSeven = r.values;
            r.line = {};
            r.layout = nullptr;
            records.push_back(r);
        }
        reader.finish();
    } catch (const ArchiveError&) {
        if (!stopped) throw;
        const int cut = records.empty() ? 0 : records.back().frame.dateKey;
        while (!records.empty() && records.back().frame.dateKey == cut) records.pop_back();
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Digests: of a run's provenance and of its daily rows

// A value as the bytes a digest is taken of: its type, then a number's 8 bytes (the integer, or
// the double's bits) or a text's length and bytes.
void appendValue(std::string& out, const Statement& s, int k) {
    const int type = s.type(k);
    out += static_cast<char>('0' + type);
    auto eight = [&](std::uint64_t v) {
        char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(v >> (8 * i) & 0xff);
        out.append(b, 8);
    };
    if (type == SQLITE_INTEGER) {
        eight(static_cast<std::uint64_t>(s.integer(k)));
    } else if (type == SQLITE_FLOAT) {
        const double v = s.real(k);
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        eight(bits);
    } else if (type != SQLITE_NULL) {
        const std::string_view t = s.bytes(k);
        eight(t.size());
        out.append(t);
    }
}

// The rows of `table` of `run`, every column, in the order they were added.
void appendRow(std::string& out, const Statement& s) {
    for (int k = 0; k < s.columns(); ++k) appendValue(out, s, k);
    out += "\n";
}
std::string rowsText(sqlite3* db, std::string_view table, long long run) {
    Statement s(db, "SELECT * FROM " + std::string(table) + " WHERE run = ?1 ORDER BY rowid");
    s.bind(1, run);
    std::string out;
    while (s.step()) appendRow(out, s);
    return out;
}

// Everything the tools show of a run: its row and its files.
std::string provenanceText(const RunInfo& r) {
    std::string out;
    auto field = [&](std::string_view v) {
        out += std::to_string(v.size()) + ":";
        out += v;
        out += ";";
    };
    for (long long n : {r.run, static_cast<long long>(r.season), static_cast<long long>(r.seasonRun)}) field(std::to_string(n));
    for (const std::string* t : {&r.program, &r.build, &r.version, &r.runDate, &r.answers, &r.firstDate, &r.lastDate})
        field(*t);
    for (int n : {r.firstKey, r.lastKey, r.days, static_cast<int>(r.stopped)}) field(std::to_string(n));
    for (const std::string* t : {&r.status, &r.message, &r.note, &r.added, &r.folder, &r.fingerprint}) field(*t);
    for (const RunInfo::File& f : r.files) {
        out += "\n";
        field(f.name);
        field(f.role);
        field(f.sha256);
        field(std::to_string(f.size));
    }
    return out;
}

// The fingerprint of a run: its inputs, outputs and answers by name and content (in name order).
std::string fingerprintOf(const std::vector<std::pair<std::string_view, std::pair<std::string_view, std::string_view>>>& files) {
    std::string print;
    for (const auto& [name, roleAndSha] : files)
        if (roleAndSha.first != "other")
            print += std::string(roleAndSha.first) + " " + std::string(name) + " " + std::string(roleAndSha.second) + "\n";
    return sha256(print);
}

std::string runName(const RunInfo& r) {
    return "run " + std::to_string(r.run) + " (" + std::to_string(r.season) + "/" + std::to_string(r.seasonRun) + ")";
}
ArchiveError damaged(const Database& db, const RunInfo& r, const std::string& what) {
    return ArchiveError(db.path() + ": error: " + runName(r) + ": " + what + ": the archive is damaged or was changed");
}

// The columns runFrom reads, as the archive `db` holds them.
std::string runColumns(const Database& db) {
    return std::string("run, season, seasonRun, program, build, version, runDate, COALESCE(answers, ''), firstDate, "
                       "lastDate, firstKey, lastKey, days, status, note, added, folder, ") +
           (db.keepsStops() ? "stopped, message" : "0, ''") + ", fingerprint";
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
    r.fingerprint = s.text(19);
    return r;
}

// The run's files, each with its stored size: a file the run lists that is not stored, or a
// size outside the bound, is damage.
void loadFiles(Database& db, RunInfo& r) {
    Statement s(db.handle(),
                "SELECT f.name, f.role, f.sha256, x.size FROM runFile f LEFT JOIN file x USING(sha256) WHERE f.run = ?1 "
                "ORDER BY f.name");
    s.bind(1, r.run);
    while (s.step()) {
        if (s.isNull(3))
            throw damaged(db, r, "its file " + visible(s.text(0)) + " (" + visible(s.text(2)) + ") is not stored");
        if (s.integer(3) < 0 || s.integer(3) > maxFileBytes)
            throw damaged(db, r, "its file " + visible(s.text(0)) + " has a stored size of " + std::to_string(s.integer(3)));
        r.files.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
    }
}

// A run held against its fingerprint and the digest of its provenance that its add kept (a run
// added before digests were kept has none).
void checkProvenance(Database& db, const RunInfo& r) {
    std::vector<std::pair<std::string_view, std::pair<std::string_view, std::string_view>>> files;
    for (const RunInfo::File& f : r.files) files.push_back({f.name, {f.role, f.sha256}});
    if (fingerprintOf(files) != r.fingerprint) throw damaged(db, r, "its files are not the ones it was added with");
    if (!db.keepsDigests()) return;
    Statement d(db.handle(), "SELECT sha256 FROM runDigest WHERE run = ?1 AND part = 'run'");
    d.bind(1, r.run);
    if (d.step() && d.text(0) != sha256(provenanceText(r)))
        throw damaged(db, r, "its provenance (its row of table run or its files) is not what it was added with");
}

RunInfo readRun(Database& db, long long run) {
    Statement s(db.handle(), "SELECT " + runColumns(db) + " FROM run WHERE run = ?1");
    s.bind(1, run);
    if (!s.step()) throw ArchiveError(db.path() + ": error: no run " + std::to_string(run) + " in the archive");
    RunInfo r = runFrom(s);
    loadFiles(db, r);
    return r;
}

// The digests of a run's rows of each table as its stored results file gives them (read as the
// add read it, against its stored lists), made once per connection.
std::string rebuiltDigest(Database& db, const RunInfo& run, std::string_view table);

// The rows of `table` of `run` against the digest its add kept, or without one (a run added
// before digests were kept), against its stored results file.
void checkRows(Database& db, const RunInfo& run, std::string_view table, const std::string* rows = nullptr) {
    auto& sound = db.checkedSoFar().rows;
    const auto key = std::make_pair(run.run, std::string(table));
    if (sound.count(key)) return;
    std::string expected;
    if (db.keepsDigests()) {
        Statement d(db.handle(), "SELECT sha256 FROM runDigest WHERE run = ?1 AND part = ?2");
        d.bind(1, run.run).bind(2, table);
        if (d.step()) expected = d.text(0);
    }
    if (expected.empty()) expected = rebuiltDigest(db, run, table);
    if (sha256(rows ? *rows : rowsText(db.handle(), table, run.run)) != expected)
        throw damaged(db, run, "its rows of table " + std::string(table) + " are not the ones it was added with");
    sound.insert(key);
}

// A database in memory with the tables of daily records, for a run's rows made again.
struct MemoryTables {
    sqlite3* db = nullptr;
    MemoryTables() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw ArchiveError("a database in memory cannot be opened");
        std::string sql = "BEGIN;";
        for (const RecordTable& t : recordTables) sql += recordTableSql(t);
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ArchiveError(std::string("the tables of daily records cannot be made in memory: ") + sqlite3_errmsg(db));
    }
    ~MemoryTables() { sqlite3_close(db); }
};

std::string rebuiltDigest(Database& db, const RunInfo& run, std::string_view table) {
    auto& cache = db.checkedSoFar().rebuilt;
    if (auto it = cache.find({run.run, std::string(table)}); it != cache.end()) return it->second;
    std::vector<FolderFile> files;
    for (const RunInfo::File& f : run.files)
        if (f.name == "FLOWAC.NAL" || f.name == "FLOWAC.IND" || f.name == "FLOWAC.DPL")
            files.push_back({f.name, f.role, fileBytes(db, f.sha256), f.sha256});
    RunResults results;
    try {
        results = readRunResults(db.path() + ":" + std::to_string(run.run) + "/FLOWAC.NAL", files, run.stopped);
    } catch (const ArchiveError& e) {
        throw damaged(db, run, std::string("its stored results file cannot be read (") + e.what() + ")");
    }
    MemoryTables memory;
    {
        RecordInserter inserter(memory.db, run.run);
        for (const ResultRecord& r : results.records) inserter.add(r);
    }
    for (const RecordTable& t : recordTables)
        cache[{run.run, std::string(t.table)}] = sha256(rowsText(memory.db, t.table, run.run));
    return cache.at({run.run, std::string(table)});
}

// A name of a run's file that stays inside the folder it is written into: relative, without
// "." or ".." or empty parts, a backslash or a NUL.
bool insideFolder(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    for (std::size_t from = 0;;) {
        const std::size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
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

// ---------------------------------------------------------------------------------------------
// Adding a run

long long addRun(Database& db, const std::string& runDir, const AddOptions& options) {
    auto stage = [&](AddStage s) {
        if (options.onStage) options.onStage(s);
    };
    std::vector<FolderFile> files = readFolder(runDir, db, options);
    const std::string folder = fs::path(runDir).lexically_normal().generic_string();
    if (!fileNamed(files, "FLOWAC.NAL") && !options.stopped)
        throw ArchiveError(folder + "/FLOWAC.NAL: error: no results file; the folder is not of a finished run");

    // Read the whole results file before anything is written.
    const RunResults results = readRunResults(folder + "/FLOWAC.NAL", files, options.stopped);
    const std::vector<ResultRecord>& records = results.records;
    int firstKey = 0, lastKey = 0;
    std::set<int> days;
    for (const ResultRecord& rec : records) {
        firstKey = firstKey ? std::min(firstKey, rec.frame.dateKey) : rec.frame.dateKey;
        lastKey = std::max(lastKey, rec.frame.dateKey);
        days.insert(rec.frame.dateKey);
    }

    // The run's fingerprint: its inputs, outputs and answers by name and content.
    std::vector<std::pair<std::string_view, std::pair<std::string_view, std::string_view>>> named;
    for (const FolderFile& f : files) named.push_back({f.name, {f.role, f.sha}});
    const std::string fingerprint = fingerprintOf(named);
    Heading heading = headingOf(fileNamed(files, "FLOWAC.RPT"));
    if (heading.program == "unknown") {  // no day heading in the report: the build by the results
        heading.program = results.sixAndSeven == 1 ? "FLOWAC" : "FLOWACPC";
        heading.build = results.sixAndSeven == 1 ? "legacy" : "current";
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

    std::string replaced;
    // The run into the archive open now, in one transaction.
    auto store = [&]() -> long long {
        Transaction tx(db);
        replaced = options.warn ? replacedCarryover(db, files, season, folder) : std::string();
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

        {
            RecordInserter inserter(db.handle(), run);
            for (const ResultRecord& rec : records) inserter.add(rec);
        }
        // The digests of what was stored, as it reads back.
        Statement digest(db.handle(), "INSERT INTO runDigest(run, part, sha256) VALUES(?1, ?2, ?3)");
        for (const RecordTable& t : recordTables) {
            digest.bind(1, run).bind(2, t.table).bind(3, sha256(rowsText(db.handle(), t.table, run)));
            digest.run();
            digest.reset();
        }
        digest.bind(1, run).bind(2, std::string_view("run")).bind(3, sha256(provenanceText(readRun(db, run))));
        digest.run();
        stage(AddStage::recordsStored);

        stage(AddStage::committing);
        tx.commit();
        return run;
    };
    long long run = store();
    // A new archive takes its name now; if another add gave an archive that name meanwhile,
    // the run goes into that one.
    if (!db.putInPlace()) run = store();
    if (!replaced.empty()) options.warn(replaced);
    return run;
}

// ---------------------------------------------------------------------------------------------
// Reading runs back

std::vector<RunInfo> listRuns(Database& db) {
    std::vector<long long> runs;
    {
        Statement s(db.handle(), "SELECT run FROM run ORDER BY season, seasonRun");
        while (s.step()) runs.push_back(s.integer(0));
    }
    std::vector<RunInfo> out;
    for (long long run : runs) {
        out.push_back(readRun(db, run));
        checkProvenance(db, out.back());
    }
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
        s = std::make_unique<Statement>(db.handle(), "SELECT run FROM run WHERE run = ?1");
        s->bind(1, a);
    } else if (slash != std::string::npos && number(w.substr(0, slash), a) && number(w.substr(slash + 1), b)) {
        s = std::make_unique<Statement>(db.handle(), "SELECT run FROM run WHERE season = ?1 AND seasonRun = ?2");
        s->bind(1, a).bind(2, b);
    } else {
        throw ArchiveError(db.path() + ": error: \"" + visible(w) + "\" names no run; give its number or SEASON/N");
    }
    if (!s->step()) throw ArchiveError(db.path() + ": error: no run " + visible(w) + " in the archive");
    RunInfo r = readRun(db, s->integer(0));
    checkProvenance(db, r);
    return r;
}

std::string fileBytes(Database& db, const std::string& sha) {
    Statement s(db.handle(), "SELECT size, zlib FROM file WHERE sha256 = ?1");
    s.bind(1, sha);
    if (!s.step()) throw ArchiveError(db.path() + ": error: no stored file " + visible(sha) + ": the archive is damaged");
    std::string bytes = decompress(s.text(1), s.integer(0), db.path() + ": error: stored file " + visible(sha));
    if (sha256(bytes) != sha)
        throw ArchiveError(db.path() + ": error: stored file " + visible(sha) + " does not match its SHA-256: the archive is damaged");
    return bytes;
}

void checkRecords(Database& db, std::string_view table) {
    const std::vector<RunInfo> runs = listRuns(db);
    // The rows of every run not checked yet, taken in one pass over the table in the order they
    // were added (as rowsText takes one run's).
    std::map<long long, std::string> rows;
    for (const RunInfo& r : runs)
        if (!db.checkedSoFar().rows.count({r.run, std::string(table)})) rows[r.run];
    if (rows.empty()) return;
    Statement s(db.handle(), "SELECT * FROM " + std::string(table) + " ORDER BY rowid");
    while (s.step())
        if (auto it = rows.find(s.integer(0)); it != rows.end() && s.type(0) == SQLITE_INTEGER) appendRow(it->second, s);
    for (const RunInfo& r : runs)
        if (auto it = rows.find(r.run); it != rows.end()) checkRows(db, r, table, &it->second);
}

void exportFiles(Database& db, const RunInfo& run, const std::string& dir,
                 const std::function<void(const std::string&)>& leftOut) {
    NewFolder folder(dir);
    // Every file read back and checked before the first is written.
    std::vector<std::pair<std::string, std::string>> out;
    for (const RunInfo::File& f : run.files) {
        if (!insideFolder(f.name)) {
            const std::string what = runName(run) + " holds a file under a name outside its folder: " + visible(f.name);
            if (!leftOut || f.name.rfind("../", 0) != 0) throw ArchiveError(db.path() + ": error: " + what);
            leftOut(db.path() + ": warning: " + what + " (kept so by an earlier version that followed links); not written");
            continue;
        }
        out.emplace_back(f.name, fileBytes(db, f.sha256));
    }
    for (const auto& [name, bytes] : out) folder.write(name, bytes);
    folder.commit();
}

void exportCsv(Database& db, const RunInfo& run, const std::string& dir) {
    NewFolder folder(dir);
    std::vector<std::pair<std::string, std::string>> out;
    for (const RecordTable& t : recordTables) {
        checkRows(db, run, t.table);
        Statement s(db.handle(), "SELECT * FROM " + std::string(t.table) + " WHERE run = ?1 ORDER BY rowid");
        s.bind(1, run.run);
        std::string csv;
        for (int k = 1; k < s.columns(); ++k) csv += (k > 1 ? "," : "") + tools::csvField(s.name(k));
        csv += "\n";
        while (s.step()) {
            for (int k = 1; k < s.columns(); ++k) {
                if (k > 1) csv += ",";
                if (s.isNull(k)) continue;
                csv += tools::csvField(s.isInteger(k) ? std::to_string(s.integer(k))
                                       : k == 1       ? s.text(k)  // the ISO date
                                                      : realText(s.real(k)));
            }
            csv += "\n";
        }
        platform::systemLineEnds(csv, 0);  // a text file of this system (the files of --files are kept as stored)
        out.emplace_back(std::string(t.csv), std::move(csv));
    }
    for (const auto& [name, csv] : out) folder.write(name, csv);
    folder.commit();
}

CheckReport checkArchive(Database& db) {
    CheckReport report;
    auto attempt = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const ArchiveError& e) {
            report.problems.push_back(e.what());
        }
    };
    attempt([&] {
        Statement s(db.handle(), "PRAGMA integrity_check");
        while (s.step())
            if (s.text(0) != "ok") report.problems.push_back(db.path() + ": error: integrity check: " + visible(s.text(0)));
    });
    attempt([&] {
        Statement s(db.handle(), "PRAGMA foreign_key_check");
        while (s.step())
            report.problems.push_back(db.path() + ": error: a row " + std::to_string(s.integer(1)) + " of table " +
                                      visible(s.text(0)) + " refers to no row of table " + visible(s.text(2)));
    });
    std::vector<std::string> stored;
    std::vector<long long> runs;
    attempt([&] {
        Statement s(db.handle(), "SELECT sha256 FROM file ORDER BY rowid");
        while (s.step()) stored.push_back(s.text(0));
    });
    attempt([&] {
        Statement s(db.handle(), "SELECT run FROM run ORDER BY run");
        while (s.step()) runs.push_back(s.integer(0));
    });
    for (const std::string& sha : stored) {
        ++report.files;
        attempt([&] { fileBytes(db, sha); });
    }
    for (long long run : runs) {
        ++report.runs;
        attempt([&] {
            const RunInfo r = findRun(db, std::to_string(run));
            for (const RecordTable& t : recordTables) attempt([&] { checkRows(db, r, t.table); });
        });
    }
    return report;
}

}  // namespace archive
