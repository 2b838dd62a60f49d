// The extension module of the package flowac: the program's whole run on texts in memory
// (flowacct::runOnTexts) and the record definitions of the files (formats/), for the Python
// side, which makes tables of them. A run releases the interpreter lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Check.h"  // the checker (tools/flowac-check)
#include "flowacct/driver/Driver.h"
#include "formats/Definition.h"
#include "formats/flow/Inputs.h"
#include "formats/flow/Results.h"
#include "formats/flow/Totals.h"
#include "network/Profile.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "storage/Program.h"
#include "storage/Tables.h"

namespace py = pybind11;

namespace {

const char* kindName(records::Problem::Kind k) {
    using K = records::Problem::Kind;
    switch (k) {
        case K::other: return "other";
        case K::unreadableField: return "unreadableField";
        case K::fileMissing: return "fileMissing";
        case K::fileExists: return "fileExists";
        case K::fileUnusable: return "fileUnusable";
        case K::fileEndsEarly: return "fileEndsEarly";
        case K::valueOutOfRange: return "valueOutOfRange";
        case K::wrongDate: return "wrongDate";
        case K::wrongCarriedDate: return "wrongCarriedDate";
        case K::missingRecord: return "missingRecord";
        case K::tooManyMissing: return "tooManyMissing";
        case K::keyNotFound: return "keyNotFound";
        case K::outOfOrder: return "outOfOrder";
        case K::wrongRecord: return "wrongRecord";
        case K::badAnswer: return "badAnswer";
        case K::shortLine: return "shortLine";
    }
    return "other";
}

const char* quantityName(records::Problem::Quantity q) {
    using Q = records::Problem::Quantity;
    switch (q) {
        case Q::none: return "";
        case Q::flow: return "flow";
        case Q::diversion: return "diversion";
        case Q::content: return "content";
        case Q::precipitation: return "precipitation";
        case Q::evaporation: return "evaporation";
    }
    return "";
}

const char* repairName(records::Problem::Repair r) {
    using R = records::Problem::Repair;
    switch (r) {
        case R::none: return "";
        case R::previousDay: return "previousDay";
        case R::zero: return "zero";
    }
    return "";
}

py::dict problemDict(const records::Problem& p) {
    py::dict d;
    d["severity"] = p.severity == records::Problem::Severity::Error ? "error" : "warning";
    d["kind"] = kindName(p.kind);
    d["quantity"] = quantityName(p.quantity);
    d["repair"] = repairName(p.repair);
    d["key"] = p.key;
    d["otherKey"] = p.otherKey;
    d["dateFound"] = p.dateFound;
    d["dateExpected"] = p.dateExpected;
    d["value"] = p.value;
    d["low"] = p.low;
    d["high"] = p.high;
    d["bounded"] = p.bounded;
    d["count"] = p.count;
    d["expectedCount"] = p.expectedCount;
    d["file"] = p.file;
    d["line"] = p.line;
    d["columns"] = py::make_tuple(p.firstColumn, p.lastColumn);
    d["found"] = p.found;
    d["expected"] = p.expected;
    d["message"] = p.message;
    return d;
}

// The memory of finished runs (their outputs' texts, results and takes), for the runs after
// them: a run takes a room, its output gives the room back when Python drops it. Shared by the
// threads (a run's room is its own while it runs) and bounded, so that runs side by side on
// threads and runs one after another grow nothing once warm, whatever the allocator's arenas.
class Rooms {
public:
    flowacct::RunOnTexts take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.empty()) return {};
        flowacct::RunOnTexts r = std::move(spare_.back());
        spare_.pop_back();
        return r;
    }
    void give(flowacct::RunOnTexts&& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.size() < limit()) spare_.push_back(std::move(r));
    }

private:
    // Rooms enough for a run on every core and the results of the runs before still held, no
    // more (a room of a capacity run holds some 30 MB).
    static std::size_t limit() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 12); }
    std::mutex mutex_;
    std::vector<flowacct::RunOnTexts> spare_;
};

Rooms& rooms() {
    static Rooms r;
    return r;
}

// A run's outputs as the library made them, kept out of Python until asked for: the files'
// bytes, the results' arrays and the takes' arrays are made when first asked (a run in a
// sweep may need none of them). Its memory goes back to the rooms when Python drops it.
class RunOutput {
public:
    explicit RunOutput(flowacct::RunOnTexts&& r) : r_(std::move(r)) {}
    ~RunOutput() { rooms().give(std::move(r_)); }
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    const flowacct::RunOnTexts& run() const { return r_; }

    // The output files the program leaves: {name: bytes}.
    py::dict files() const {
        py::dict out;
        for (const auto& [name, text] : r_.files) out[py::str(name)] = py::bytes(text);
        return out;
    }

    // The results file's records with their values as computed: by type letter, the station (or
    // system record), the date key and a row of five values (0 past a record's count).
    py::dict results() const {
        py::dict out;
        for (const char type : {'D', 'R', 'F', 'M'}) {
            py::ssize_t m = 0;
            for (const auto& v : r_.results) m += v.type == type;
            py::array_t<int> id(m), key(m);
            py::array_t<double> values({m, py::ssize_t{5}});
            auto i = id.mutable_unchecked<1>(), k = key.mutable_unchecked<1>();
            auto x = values.mutable_unchecked<2>();
            py::ssize_t at = 0;
            for (const auto& v : r_.results) {
                if (v.type != type) continue;
                i(at) = v.id;
                k(at) = v.dateKey;
                for (int c = 0; c < 5; ++c) x(at, c) = v.value[c];
                ++at;
            }
            out[py::str(std::string(1, type))] = py::make_tuple(id, key, values);
        }
        return out;
    }

    // The takes, a row per right and day told (day by day, rights in turn): arrays by name.
    py::dict takes() const {
        const flowacct::DayTakes& t = r_.takes;
        py::ssize_t n = 0;
        for (const std::uint8_t told : t.told) n += told;
        py::array_t<int> day(n), dateKey(n), right(n);
        py::array_t<float> asked(n), taken(n), remaining(n), storage(n), factor(n);
        py::array_t<std::int8_t> limit(n);
        auto d = day.mutable_unchecked<1>(), key = dateKey.mutable_unchecked<1>(), rt = right.mutable_unchecked<1>();
        auto a = asked.mutable_unchecked<1>(), tk = taken.mutable_unchecked<1>(), rem = remaining.mutable_unchecked<1>(),
             st = storage.mutable_unchecked<1>(), f = factor.mutable_unchecked<1>();
        auto l = limit.mutable_unchecked<1>();
        py::ssize_t k = 0;
        for (int dy = 1; dy <= t.days; ++dy)
            for (int r = 1; r <= t.rights; ++r) {
                const std::size_t c = t.at(dy, r);
                if (!t.told[c]) continue;
                d(k) = dy;
                key(k) = t.dateKey[static_cast<std::size_t>(dy - 1)];
                rt(k) = r;
                a(k) = t.asked[c];
                tk(k) = t.taken[c];
                rem(k) = t.remainingNaturalFlow[c];
                st(k) = t.storageFlow[c];
                f(k) = t.prorationFactor[c];
                l(k) = t.limit[c];
                ++k;
            }
        py::dict out;
        out["day"] = day;
        out["dateKey"] = dateKey;
        out["right"] = right;
        out["asked"] = asked;
        out["taken"] = taken;
        out["limit"] = limit;
        out["remainingNaturalFlow"] = remaining;
        out["storageFlow"] = storage;
        out["prorationFactor"] = factor;
        return out;
    }

private:
    flowacct::RunOnTexts r_;
};

// The run: inputs as bytes by file name (read in place), the answers, the date (year, month,
// day) or None. The outputs stay in the returned "output" until asked for.
py::dict run(bool legacy, const std::map<std::string, py::bytes>& inputs, const std::string& answers,
             std::optional<std::tuple<int, int, int>> date, bool keepTakes, bool reports) {
    std::map<std::string, std::string_view> texts;
    for (const auto& [name, b] : inputs)
        texts[name] = std::string_view(PYBIND11_BYTES_AS_STRING(b.ptr()), static_cast<std::size_t>(PYBIND11_BYTES_SIZE(b.ptr())));
    std::optional<platform::Date> runDate;
    if (date) runDate = platform::Date{std::get<0>(*date), std::get<1>(*date), std::get<2>(*date)};
    std::unique_ptr<RunOutput> output;
    {
        py::gil_scoped_release unlocked;
        output = std::make_unique<RunOutput>(flowacct::runOnTexts(legacy ? network::legacyProfile : network::currentProfile,
                                                                  texts, answers, runDate, keepTakes, rooms().take(),
                                                                  reports));
    }
    const flowacct::RunOnTexts& r = output->run();
    py::dict out;
    out["status"] = r.status;
    out["summary"] = r.summary;
    out["console"] = r.console;
    out["stderr"] = r.standardError;
    py::list warnings;
    for (const auto& p : r.warnings) warnings.append(problemDict(p));
    out["warnings"] = warnings;
    out["stop"] = r.stop ? py::object(problemDict(*r.stop)) : py::object(py::none());
    py::list limitNames;
    for (int k = 0; k <= static_cast<int>(flowacct::engine::TakeLimit::storageRightFull); ++k)
        limitNames.append(flowacct::engine::takeLimitName(static_cast<flowacct::engine::TakeLimit>(k)));
    out["limits"] = limitNames;
    out["output"] = py::cast(std::move(output));
    return out;
}

// The value fields of a definition: (name, first column, last column, line, kind, width,
// decimals), a run of A fields as one value; the fields past the named ones named by the
// definition's record and their place ("value4").
py::list fieldsOf(const formats::Definition& d) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < d.fields.size();) {
        std::size_t end = d.fields.find(' ', at);
        if (end == std::string_view::npos) end = d.fields.size();
        if (end > at) names.emplace_back(d.fields.substr(at, end - at));
        at = end + 1;
    }
    py::list out;
    const records::Layout& L = d.layout;
    int k = 0, value = 0;
    bool inA = false;
    for (const records::Item& it : L) {
        if (!records::Layout::isField(it.edit)) {
            inA = false;
            continue;
        }
        for (int r = 0; r < it.repeat; ++r, ++k) {
            const records::Layout::Columns c = L.columnsOf(k);
            if (it.edit == records::Edit::A && inA) {  // one value with the A field before it
                py::tuple last = out[out.size() - 1];
                out[out.size() - 1] = py::make_tuple(last[0], last[1], c.last, last[3], "A", c.last - last[1].cast<int>() + 1, 0);
                continue;
            }
            inA = it.edit == records::Edit::A;
            const std::string name = value < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(value)]
                                                                            : "value" + std::to_string(value + 1);
            const char* kind = it.edit == records::Edit::I ? "I" : it.edit == records::Edit::F ? "F" : "A";
            out.append(py::make_tuple(name, c.first, c.last, c.line, kind, it.w, it.d));
            ++value;
        }
        if (it.edit != records::Edit::A) inA = false;
    }
    return out;
}

// The year-end allocation on its five inputs, in memory.
py::dict runStoral(const std::map<std::string, py::bytes>& inputs, const std::string& answers,
                   std::optional<std::tuple<int, int, int>> date) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, b] : inputs) texts[name] = std::string(b);
    std::optional<platform::Date> runDate;
    if (date) runDate = platform::Date{std::get<0>(*date), std::get<1>(*date), std::get<2>(*date)};
    storage::StoralOnTexts r;
    {
        py::gil_scoped_release unlocked;
        r = storage::runStoralOnTexts(texts, answers, runDate);
    }
    py::dict out;
    out["status"] = r.status;
    py::dict files;
    for (const auto& [name, text] : r.files) files[py::str(name)] = py::bytes(text);
    out["files"] = files;
    out["console"] = r.console;
    out["stderr"] = r.standardError;
    out["stop"] = r.stop ? py::object(problemDict(*r.stop)) : py::object(py::none());
    return out;
}

// The checker's findings for a folder (its flow-accounting inputs), in the checker's order,
// each a problem with the answers it matters for ("when"). The checker works in the folder
// while it runs (the current directory is the process's): the interpreter lock is kept.
py::list checkFolder(const std::string& folder, std::optional<std::string> answers, bool legacy) {
    check::Options o;
    o.dir = folder;
    o.legacy = legacy;
    o.answers = std::move(answers);
    const check::Files files = check::readFiles(folder, check::flowInputs);
    py::list out;
    for (const check::Finding& f : check::checkFlow(files, o)) {
        if (f.note) continue;  // how an answer is taken: no problem
        py::dict d = problemDict(f.problem);
        d["when"] = f.when;
        out.append(d);
    }
    return out;
}

// Storal's table rows: by table, the fields of its row layout as (first column, last column,
// kind "I", "F" or "A"), a run of A fields as one.
py::dict storalTableRows() {
    py::dict out;
    for (const auto& [table, layout] : storage::tableRowLayouts()) {
        py::list fields;
        int k = 0;
        for (const records::Item& it : *layout) {
            if (!records::Layout::isField(it.edit)) continue;
            for (int r = 0; r < it.repeat; ++r, ++k) {
                const records::Layout::Columns c = layout->columnsOf(k);
                const char* kind = it.edit == records::Edit::I ? "I" : it.edit == records::Edit::F ? "F" : "A";
                fields.append(py::make_tuple(c.first, c.last, kind));
            }
        }
        out[py::str(table)] = fields;
    }
    return out;
}

// The records of a file's text as a block of bytes, a row per line of `width` columns: each line
// without its line end (a CR before the LF too), cut to the width or padded with blanks.
py::array_t<std::uint8_t> recordBlock(const py::bytes& text, int width) {
    const std::string_view t(PYBIND11_BYTES_AS_STRING(text.ptr()), static_cast<std::size_t>(PYBIND11_BYTES_SIZE(text.ptr())));
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < t.size();) {
        std::size_t end = t.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? t.size() : end + 1;
        if (end == std::string_view::npos) end = t.size();
        std::string_view line = t.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = next;
    }
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    py::array_t<std::uint8_t> block({static_cast<py::ssize_t>(lines.size()), static_cast<py::ssize_t>(w)});
    auto* out = block.mutable_data();
    for (const std::string_view line : lines) {
        const std::size_t n = std::min(line.size(), w);
        std::memcpy(out, line.data(), n);
        std::memset(out + n, ' ', w - n);
        out += w;
    }
    return block;
}

// The inputs `names` of `folder`, each read whole as the programs' readers take it (a regular
// file, or a link to one, of at most platform::InputFile::maxBytes): ({name: bytes}, None), or
// at the first that cannot be read (None, the problem the program stops on, naming the file as
// the program in that folder would: its name, not its path).
py::tuple readInputs(const std::string& folder, const std::vector<std::string>& names) {
    py::dict texts;
    for (const std::string& name : names) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        try {
            platform::InputFile::open(path);  // the readers' own checks, then the whole file
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) throw platform::FileError(platform::FileError::Kind::Other, path, path + ": cannot be read");
            texts[py::str(name)] = py::bytes(text);
        } catch (const platform::FileError& e) {
            std::string what = e.what();
            if (what.compare(0, path.size(), path) == 0) what = name + what.substr(path.size());
            return py::make_tuple(py::none(), problemDict(platform::fileProblem(platform::FileError(e.kind(), name, what))));
        }
    }
    return py::make_tuple(texts, py::none());
}

py::list definitions() {
    const std::span<const formats::Definition* const> lists[] = {
        formats::flow::inputDefinitions, formats::flow::totalsDefinitions, formats::flow::resultsDefinitions};
    py::list out;
    for (const auto& list : lists)
        for (const formats::Definition* d : list) {
            py::dict e;
            e["file"] = std::string(d->file);
            e["record"] = std::string(d->record);
            e["layout"] = std::string(d->layout.source());
            e["fields"] = fieldsOf(*d);
            out.append(e);
        }
    return out;
}

}  // namespace

PYBIND11_MODULE(_flowac, m) {
    m.doc() = "The flow-accounting library for the package flowac (use flowac, not this module).";
    py::class_<RunOutput>(m, "RunOutput", "A run's outputs, made into Python objects when asked for.")
        .def("files", &RunOutput::files, "The output files the program leaves: {name: bytes}.")
        .def("results", &RunOutput::results, "The results file's records as arrays, by type letter.")
        .def("takes", &RunOutput::takes, "The takes (a row per right and day told) as arrays, by name.");
    m.def("run", &run, py::arg("legacy"), py::arg("inputs"), py::arg("answers"), py::arg("date"),
          py::arg("keep_takes"), py::arg("reports") = true,
          "The program's whole run on the inputs (bytes by file name) in memory (without reports: no "
          "report pages, trace lines, results file or listing laid out, no files); the interpreter lock "
          "is released while it runs. Its outputs are in the result's \"output\" (a RunOutput).");
    m.def("run_storal", &runStoral, py::arg("inputs"), py::arg("answers"), py::arg("date"),
          "Storal's whole run on its inputs (bytes by file name) in memory, the interpreter lock released.");
    m.def("check", &checkFolder, py::arg("folder"), py::arg("answers"), py::arg("legacy"),
          "The checker's findings for a folder: a dict per problem.");
    m.def("storal_table_rows", &storalTableRows, "The fields of Storal's table rows, by table.");
    m.def("record_block", &recordBlock, py::arg("text"), py::arg("width"),
          "The lines of a file's text as a block of bytes of the given width, padded with blanks.");
    m.def("read_inputs", &readInputs, py::arg("folder"), py::arg("names"),
          "The inputs of a folder as the programs' readers take them: ({name: bytes}, None), or (None, "
          "the problem of the first that cannot be read).");
    m.def("definitions", &definitions, "The record definitions of the flow-accounting files.");
}
