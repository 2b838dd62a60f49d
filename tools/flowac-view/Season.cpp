// Reading a results file with the shared results reader, and writing it out as CSV.
#include "Season.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "formats/flow/ControlFile.h"
#include "formats/flow/DiversionList.h"
#include "Text.h"
#include "formats/flow/ResultsReader.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Layout.h"
#include "records/Read.h"

namespace view {

namespace {

// Strips spaces only; tabs and other characters stay. A string of nothing but spaces gives an
// empty string, which readDiversionList relies on to recognise a blank line.
std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return "";
    std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Being noreturn, it can end a lambda branch that would otherwise have to return a value, as in
// readControl's `next`.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw ViewError(file + ":" + std::to_string(line) + ": " + what);
}

// Turns the platform's file error into a ViewError, so the readers below report a file that won't
// open the same way as bad contents.
platform::InputFile openInput(const std::string& path) {
    try {
        return platform::InputFile::open(path);
    } catch (const platform::FileError& e) {
        throw ViewError(e.what());
    }
}

}  // namespace


namespace {

// The records of a results file's lines (`next` gives each line in turn), day by day.
template <class NextLine>
std::map<int, std::vector<ResultRecord>> readDays(const std::string& path, NextLine next) {
    // What the results reader finds wrong ends the reading with its message.
    struct Refuse : records::ProblemSink {
        // The throw leaves through the reader's call, so the days gathered so far are dropped and
        // the caller gets no partial result.
        void error(records::Problem problem) override { throw ViewError(problem.message); }
    } refuse;
    std::map<int, std::vector<ResultRecord>> days;
    formats::flow::ResultsReader reader(path, refuse);
    // This one record is reused for every line, so whatever must outlast the line is copied into a
    // fresh `rec` below.
    formats::flow::ResultRecord r;
    std::string_view line;
    int lineNo = 0;
    while (next(line, lineNo)) {
        reader.read(line, lineNo, r);
        ResultRecord rec;
        rec.id = r.frame.id;
        rec.type = r.frame.type;
        rec.dateKey = r.frame.dateKey;
        // `text` and `value` are filled side by side and share an index. The text keeps the figure
        // as it was written, for the CSV files and the re-run's exact comparison; the number
        // serves the arithmetic.
        for (int k = 0; k < r.values; ++k) {
            const records::Layout::Columns c = r.columns(k);
            if (r.overflowed(k))
                fail(path, lineNo,
                     "columns " + std::to_string(c.first) + "-" + std::to_string(c.last) +
                         ": the value did not fit its field (asterisks)");
            rec.text.emplace_back(r.valueText(k));
            rec.value.push_back(r.value[static_cast<std::size_t>(k)]);
        }
        // The map orders the days by date key, while the records within a day keep the order of
        // their lines. The re-run compares a day record by record and depends on that order.
        days[rec.dateKey].push_back(std::move(rec));
    }
    reader.finish();
    return days;
}

// One results file's records, day by day.
std::map<int, std::vector<ResultRecord>> readDays(const std::string& path) {
    platform::InputFile in = openInput(path);
    return readDays(path, [&](std::string_view& line, int& lineNo) {
        // The line is taken first and its number asked for afterwards, so that the number belongs
        // to the line just read.
        const bool more = in.next(line);
        lineNo = in.lineNo();
        return more;
    });
}

}  // namespace

Season readResults(const std::string& path) { return readResults(std::vector<std::string>{path}); }

// Puts text held in memory through the same reader as a file, so that the re-run's records can be
// compared with a results file's like for like. `name` stands in for the path in messages. The
// records come back in date order, and within a day in the order of the text.
std::vector<ResultRecord> readResultsText(const std::string& name, std::string_view text) {
    std::size_t at = 0;
    const std::map<int, std::vector<ResultRecord>> days =
        readDays(name, [&](std::string_view& line, int& lineNo) {
            // After a last line without an LF, `at` is one past the size, hence >= and not ==. For
            // "AB\r\nC" (5 characters) the lines are "AB", leaving `at` at 4, and "C", leaving it
            // at 6, which ends the reading. An LF at the very end adds no empty line.
            if (at >= text.size()) return false;
            std::size_t end = text.find('\n', at);
            const bool ended = end != std::string_view::npos;  // only the CR before an LF ends a line
            if (!ended) end = text.size();
            line = text.substr(at, end - at);
            if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
            at = end + 1;
            ++lineNo;
            return true;
        });
    std::vector<ResultRecord> records;
    for (const auto& [key, day] : days) records.insert(records.end(), day.begin(), day.end());
    return records;
}

// Joins the files into one season in which each day belongs to the last file that holds it. The
// files must begin in the same year and be given in order of their first days; two that begin on
// the same day are accepted.
Season readResults(const std::vector<std::string>& paths) {
    Season season;
    std::map<int, std::vector<ResultRecord>> joined;
    for (const std::string& path : paths) {
        std::map<int, std::vector<ResultRecord>> days = readDays(path);
        // The index this file will have in season.sources. The source is pushed only after its
        // days are joined, so an owner found in dayFrom during that loop is an earlier file.
        const int k = static_cast<int>(season.sources.size());
        Source source;
        source.file = path;
        source.firstDay = days.begin()->first;
        source.lastDay = days.rbegin()->first;
        if (k > 0) {
            const Source& before = season.sources[static_cast<std::size_t>(k - 1)];
            // A date key without its last three digits is the year: 2023121 / 1000 is 2023.
            if (source.firstDay / 1000 != before.firstDay / 1000)
                throw ViewError(path + ": its days are of " + std::to_string(source.firstDay / 1000) + ", those of " +
                                before.file + " of " + std::to_string(before.firstDay / 1000) + ": not one season");
            if (source.firstDay < before.firstDay)
                throw ViewError(path + ": begins on " + isoDate(source.firstDay) + ", before " + before.file + " (" +
                                isoDate(before.firstDay) + ") given before it: give the runs in date order");
        }
        for (auto& [key, recs] : days) {
            auto was = season.dayFrom.find(key);
            // A day already held passes to this file. The earlier owner keeps the displaced
            // records, because its own re-run is still checked against them. They must be moved
            // out before joined[key] is overwritten below. With keys 2023100 to 2023110 in file 0
            // and file 1 starting at 2023108, file 0 ends with three replaced days and uses
            // 2023100 to 2023107.
            if (was != season.dayFrom.end()) {
                Source& earlier = season.sources[static_cast<std::size_t>(was->second)];
                earlier.replaced.push_back(key);
                // A source loses a given day once at most, so that day's records lie together in
                // replacedRecords. The re-run finds them by a pointer to the first and a count.
                for (ResultRecord& r : joined[key]) earlier.replacedRecords.push_back(std::move(r));
            }
            season.dayFrom[key] = k;
            joined[key] = std::move(recs);
        }
        season.sources.push_back(std::move(source));
    }
    std::size_t total = 0;
    for (const auto& [key, recs] : joined) total += recs.size();
    season.records.reserve(total);
    // Walking the map puts season.days, each source's `used` and season.records in date order,
    // with a day's records next to each other. continueToDate and the re-run's lookup of a day
    // both need this.
    for (auto& [key, recs] : joined) {
        season.days.push_back(key);
        season.sources[static_cast<std::size_t>(season.dayFrom[key])].used.push_back(key);
        for (ResultRecord& r : recs) season.records.push_back(std::move(r));
    }
    auto state = std::make_unique<network::State>();
    // A default State supplies the station numbers. The table is turned round here, because a
    // results record carries the gauge's number and not the reach's.
    for (int r = 1; r <= network::cap::gaugeNumbers; ++r) season.reachOfGauge[state->flowStationNo(r)] = r;
    // Has to come last: it needs the records in date order and the final owner of each day.
    continueToDate(season);
    return season;
}

// Works from the run's own figure, value[4], and not from an earlier seasonDiverted, so calling it
// again gives the same result. Example: a canal stands at 500 on the last day used from run 0, and
// run 1 reports 20 and then 45; the season's figures are 520 and 545.
void continueToDate(Season& season) {
    // Each run counts its diversions to date from its first day: a later run's figure is added
    // to the season's figure on the last day before that run's first day.
    std::map<int, double> canals;  // diversion -> the season's figure on the last day seen
    std::map<int, double> base;  // diversion -> what the days before the present run's diverted
    int current = -1;
    for (ResultRecord& r : season.records) {
        // The figure to date is the fifth value, so a record with fewer values is passed over and
        // its seasonDiverted left as it was.
        if (r.type != formats::flow::DiversionResult::type || r.value.size() < 5) continue;
        auto from = season.dayFrom.find(r.dateKey);
        const int k = from == season.dayFrom.end() ? 0 : from->second;
        if (k != current) {  // a join: every canal continues from its figure so far
            base.clear();
            // A copy, since `canals` goes on changing with each record while the base must hold
            // still for the whole run. At the first record it is empty and adds nothing.
            base = canals;
            current = k;
        }
        // A canal with no record before the join has no base and starts from the run's own figure.
        const auto b = base.find(r.id);
        r.seasonDiverted = r.value[4] + (b == base.end() ? 0 : b->second);
        canals[r.id] = r.seasonDiverted;
    }
}

// Collects, per diversion, the days on which the fourth value, the storage remaining, is below
// zero; exactly zero does not count. The days need not be consecutive: `first` and `last` only
// bound them. The result is in order of diversion number.
std::vector<Overdrawn> overdrawnAccounts(const Season& season) {
    std::map<int, Overdrawn> by;
    for (const ResultRecord& r : season.records) {
        if (r.type != formats::flow::DiversionResult::type || r.value.size() < 5 || r.value[3] >= 0) continue;
        Overdrawn& o = by[r.id];
        o.divNumber = r.id;
        // The count is tested before it is raised, so `first` is set on the first such day only.
        if (!o.days++) o.first = r.dateKey;
        o.last = r.dateKey;
        // The count is already raised here, so 1 means the first such day, whose value is taken
        // whatever `lowest` held. The strict comparison keeps the earlier day of a tie: -5, -12,
        // -12 gives the second day.
        if (o.days == 1 || r.value[3] < o.lowest) o.lowest = r.value[3], o.lowestDay = r.dateKey;
    }
    std::vector<Overdrawn> out;
    for (const auto& [id, o] : by) out.push_back(o);
    return out;
}

// Returns text that is valid UTF-8 whatever bytes come in, for names read from files. Well-formed
// sequences pass unchanged; anything else becomes U+FFFD, one for each byte.
std::string validText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes, because plain char may be signed and the shifts and comparisons below would
    // then go wrong from 0x80 up.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The length is told by the lead byte's high bits. 0 marks a byte that cannot begin a
        // sequence, such as a continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is checked against the end of the text before the next loop looks at the
        // following bytes.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {  // no overlong form, no surrogate, nothing above U+10FFFF
            // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or
            // four bytes. For C3 A9 that is 3, then 3 << 6 | 0x29, which is 0xE9.
            unsigned cp = c & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (p[i + k] & 0x3F);
            // The smallest code point that needs each length, indexed by the length. C0 80 decodes
            // to 0, below 0x80, and is refused.
            static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok && (c >= 0x20 || c == '\t')) {
            out.append(text.substr(i, len));
            i += len;
        } else {  // a byte out of a sequence, or a control character: U+FFFD
            out += "\xEF\xBF\xBD";
            // A control character has length 1, so one byte is passed either way and reading
            // resumes at the very next byte. The encoded surrogate ED A0 80 therefore gives three
            // U+FFFD.
            i += ok ? len : 1;
        }
    }
    return out;
}

const char* stateWord(RightState state) {
    switch (state) {
        case RightState::inPriority: return "in priority";
        case RightState::partSupplied: return "part-supplied";
        case RightState::cut: return "cut";
        case RightState::outOfSeason: return "out of season";
    }
    return "";
}

// Takes a priority date written as the number yyyymmdd, not a day's date key: 18910415 gives
// 1891-04-15. Zero or less stands for a day without a cut.
std::string isoPriority(int date) {
    if (date <= 0) return "no cut";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return buf;
}

// The reach's priority date for each day it has a record, from the fifth value of its results.
// Where the season has been re-run, the re-run decides whether there was a cut at all; a day it
// did not cover keeps the file's date.
std::map<int, int> priorityByDay(const Season& season, int reach) {
    std::map<int, int> out;
    const auto rerun = season.reachDays.find(reach);
    for (const ResultRecord& r : season.records) {
        if (r.type != formats::flow::ReachResult::type || r.value.size() < 5) continue;
        auto g = season.reachOfGauge.find(r.id);
        if (g == season.reachOfGauge.end() || g->second != reach) continue;
        int date = static_cast<int>(std::lround(r.value[4]));
        if (rerun != season.reachDays.end()) {
            auto d = rerun->second.find(r.dateKey);
            // 0 is the value that isoPriority words as "no cut".
            if (d != rerun->second.end() && !d->second.cut) date = 0;
        }
        out[r.dateKey] = date;
    }
    return out;
}

// Compares each day with the previous day that has a record, so a gap in the days is bridged.
// Dates 0, 0, 18910415, 18910415, 0 give two changes: into the cut and out of it.
std::vector<PriorityChange> priorityChanges(const Season& season, int reach) {
    std::vector<PriorityChange> out;
    bool first = true;
    int last = 0;
    for (const auto& [key, date] : priorityByDay(season, reach)) {
        // The first day only sets the starting point. The flag is needed because 0 is itself a
        // meaningful date and cannot mark "none yet".
        if (!first && date != last) out.push_back({key, reach, last, date});
        last = date;
        first = false;
    }
    return out;
}

std::vector<int> defaultReaches(const Season& season) {
    std::set<int> present;
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::ReachResult::type) {
            auto g = season.reachOfGauge.find(r.id);
            if (g != season.reachOfGauge.end()) present.insert(g->second);
        }
    // Zero means no lowest reach is known, as when no outlet was found in the control file.
    if (season.lowestReach) present.insert(season.lowestReach);
    // Removed last, so a reach left out of the accounting is dropped even if the results hold
    // records for it. The set returns the rest in ascending order.
    for (int r : season.reachesLeftOut) present.erase(r);
    return {present.begin(), present.end()};
}

// The file is read by position: each group begins where the one before it ended, so groups whose
// values are not used must still be read, in this order and with the right counts.
void readControl(Season& season, const std::string& path) {
    using formats::flow::IntegerGroup;
    using formats::flow::ReachNameGroup;
    using formats::flow::ReservoirNameGroup;
    using formats::flow::RunControlRecord;
    platform::InputFile in = openInput(path);
    auto next = [&](const char* what) {
        std::string_view line;
        // The number given is that of the line that was expected, one past the last line read.
        if (!in.next(line)) fail(path, in.lineNo() + 1, what);
        return line;
    };
    // A group of count values, Group::perLine to a line (a group of none still takes a line).
    auto group = [&](auto g, int count, const char* what, auto take) {
        using Group = decltype(g);
        int done = 0;
        // The test comes after the body so that a count of 0 still uses up its one line before the
        // break. With ten values to a line, 23 would be read as 10, 10 and 3.
        do {
            const std::string_view line = next(what);
            const int here = std::min(Group::perLine, count - done);
            if (here <= 0) break;
            const records::Record r = records::Record::read(Group::line(here), line, {path, in.lineNo()});
            // `take` gets the item's number in the whole group, from 1, and its place on this
            // line, from 0.
            for (int k = 0; k < here; ++k) take(done + k + 1, r, k);
            done += here;
        } while (done < count);
    };
    auto ints = [&](int count) {
        // The vector counts from 0, so reach r is found at r - 1.
        std::vector<int> v;
        group(IntegerGroup{}, count, "the control file ends early",
              [&](int, const records::Record& r, int k) { v.push_back(r.i(k)); });
        return v;
    };
    try {
        const std::string_view first = next("the control file ends early");
        const std::string_view second = next("the control file ends early");
        const RunControlRecord c =
            RunControlRecord::from(records::Record::read(RunControlRecord::layout, {first, second}, {path, 1}));
        const int reachCount = c.reachCount, reservoirCount = c.reservoirCount, stations = c.flowStationCount;
        season.controlFile = path;
        // A negative count becomes -1, which readDiversionList takes as no count known.
        season.diversionRecords = c.diversionCount >= 0 ? c.diversionCount : -1;
        // Checked before the counts are used to read groups or to index the State's station table
        // further down.
        if (reachCount < 0 || reachCount > network::cap::reaches || reservoirCount < 0 ||
            reservoirCount > network::cap::reservoirs || stations < 0 || stations > network::cap::flowStations)
            fail(path, 1, "counts outside the tables of the program");
        ints(network::cap::reportStreams);
        // The declarators are evaluated from left to right, so `down` takes its lines before
        // `order` does.
        std::vector<int> down = ints(reachCount), order = ints(reachCount);
        ints(reachCount);  // reservoirs
        ints(reachCount);  // averaging days
        std::vector<int> kind = ints(reachCount);
        ints(stations);
        ints(reachCount);
        ints(reachCount);
        ints(reservoirCount);
        group(ReachNameGroup{}, reachCount, "the control file ends before the reach names",
              [&](int r, const records::Record& names, int k) { season.reachName[r] = validText(trim(names.a(k))); });
        auto state = std::make_unique<network::State>();
        group(ReservoirNameGroup{}, reservoirCount, "the control file ends before the reservoir names",
              [&](int v, const records::Record& names, int k) {
                  // Keyed by station number, the id that reservoir records carry, so csvFiles can
                  // look the name up directly.
                  season.reservoirName[state->resStationNo(v)] = validText(trim(names.a(k)));
              });
        // The lowest reach: the last reach in processing order that the accounting uses and
        // that passes its flow to no other reach.
        season.lowestReach = 0;
        season.reachesLeftOut.clear();
        // Kind 2 is the kind that the re-run also treats as taking no part in the accounting.
        for (int r = 1; r <= reachCount; ++r)
            if (kind[static_cast<std::size_t>(r - 1)] == 2) season.reachesLeftOut.insert(r);
        // Later matches overwrite earlier ones, so with two outlets the later in processing order
        // wins. The range test must come first, since r is then used as an index. If nothing
        // matches, lowestReach stays 0.
        for (int r : order)
            if (r >= 1 && r <= reachCount && kind[static_cast<std::size_t>(r - 1)] != 2 &&
                down[static_cast<std::size_t>(r - 1)] == 0)
                season.lowestReach = r;
    } catch (const records::ReadError& e) {
        throw ViewError(e.what());
    }
}

// Call readControl first if the count is to be used. With a count, that many lines are read as
// records and one that does not read is an error; without one, blank lines are skipped and the
// file is read to its end.
void readDiversionList(Season& season, const std::string& path) {
    using formats::flow::DiversionRecord;
    platform::InputFile in = openInput(path);
    std::string_view line;
    // Without the control file's count, a line that does not read ends the list only when no
    // record follows it (a trailing line that the programs leave unread).
    std::optional<std::string> unread;
    const int count = season.diversionRecords;
    // Gathered apart from the season, so a list that is refused leaves season.divName untouched. A
    // number listed twice keeps its later name.
    std::map<int, std::string> names;
    // The count is tested before the next line is taken, so nothing past the last counted record
    // is read.
    for (int n = 0; (count < 0 || n < count) && in.next(line); ++n) {
        if (count < 0 && trim(line).empty()) continue;
        try {
            const DiversionRecord d =
                DiversionRecord::from(records::Record::read(DiversionRecord::layout, line, {path, in.lineNo()}));
            // A good record after an unreadable line shows that the line was not a trailing one,
            // so its saved message is now raised.
            if (unread) throw ViewError(*unread);
            names[d.divNumber] = validText(trim(d.divName));
        } catch (const records::ReadError& e) {
            if (count >= 0) throw ViewError(e.what());
            // Only the first message is kept, so the error points at the line where the trouble
            // began.
            if (!unread) unread = e.what();
        }
    }
    for (auto& [number, name] : names) season.divName[number] = std::move(name);
}

namespace {

// Uses find because operator[] would add the missing key, which a const map does not allow. An
// unknown key gives an empty field.
std::string lookup(const std::map<int, std::string>& names, int key) {
    auto it = names.find(key);
    return it == names.end() ? std::string() : it->second;
}

}  // namespace

std::vector<ViewFile> csvFiles(const Season& season) {
    using namespace formats::flow;
    // Runs joined: each day's run, and the water diverted to date over the season beside the
    // run's own figure.
    const bool joined = season.sources.size() > 1;
    std::string div = "date,diversion,name,diverted_cfs,storage_cfs,storage_used_to_date_af,"
                      "storage_remaining_af,diverted_to_date_af" +
                      std::string(joined ? ",season_diverted_to_date_af,run\n" : "\n");
    std::string res = "date,gauge,reservoir,evaporation_to_date_af,evaporation_cfs,accrual_cfs,"
                      "stored_total_af,content_af\n";
    std::string reach = "date,gauge,reach,name,natural_flow_cfs,actual_flow_cfs,stored_flow_cfs,"
                        "reach_gain_cfs,last_right_priority,priority_date\n";
    std::string sys = "date,storage_right_1_af,storage_right_2_af,storage_right_3_af,storage_right_4_af,"
                      "storage_right_5_af,storage_right_6_af,storage_right_7_af,ytd_content_change_af,"
                      "ytd_ferncroft_stored_af,ytd_total_stored_af,ytd_unaccounted_stored_af,"
                      "early_season_fill_af\n";
    // A day's system values are spread over several records, so its row is assembled here and
    // written after the loop.
    std::map<int, std::vector<std::string>> system;  // date key -> 12 values
    for (const ResultRecord& r : season.records) {
        std::string line = isoDate(r.dateKey) + "," + std::to_string(r.id) + ",";
        switch (r.type) {
            case DiversionResult::type:
                line += tools::csvField(lookup(season.divName, r.id));
                break;
            case ReservoirResult::type:
                line += tools::csvField(lookup(season.reservoirName, r.id));
                break;
            case ReachResult::type: {
                // An unknown gauge leaves both the reach number and the name blank, so the columns
                // stay aligned.
                auto it = season.reachOfGauge.find(r.id);
                int n = it == season.reachOfGauge.end() ? 0 : it->second;
                line += (n ? std::to_string(n) : std::string()) + "," + tools::csvField(lookup(season.reachName, n));
                break;
            }
            case SystemResult::type: {
                auto& v = system[r.dateKey];
                // Sized at once to the full row, so that a day lacking one of its records has
                // empty cells instead of shifted ones.
                v.resize(12);
                // The offsets follow the header: storage rights 1 to 5 at 0, rights 6 and 7 at 5,
                // and the remaining five values at 7.
                std::size_t at = r.id == SystemResult::storageRights1to5 ? 0 : r.id == SystemResult::storageRights6and7 ? 5 : 7;
                for (std::size_t k = 0; k < r.text.size() && at + k < 12; ++k) v[at + k] = r.text[k];
                // Continues the loop over the records, so the line begun above is dropped and not
                // added to another table.
                continue;
            }
        }
        for (const std::string& t : r.text) line += "," + t;
        if (r.type == DiversionResult::type && joined) {
            const auto from = season.dayFrom.find(r.dateKey);
            // Runs are numbered from 1 here, while dayFrom counts from 0.
            line += "," + tools::oneDecimal(r.seasonDiverted) + "," +
                    std::to_string(from == season.dayFrom.end() ? 1 : from->second + 1);
        }
        // The date is the file's own, not corrected by a re-run as in priorityByDay. A day without
        // one gets an empty field, not the words of isoPriority.
        if (r.type == ReachResult::type && r.value.size() >= 5) {
            const int date = static_cast<int>(std::lround(r.value[4]));
            line += "," + (date > 0 ? isoPriority(date) : std::string());
        }
        line += "\n";
        (r.type == DiversionResult::type ? div : r.type == ReservoirResult::type ? res : reach) += line;
    }
    for (const auto& [key, v] : system) {
        sys += isoDate(key);
        for (const std::string& t : v) sys += "," + t;
        sys += "\n";
    }
    return {{"diversions.csv", std::move(div)},
            {"reservoirs.csv", std::move(res)},
            {"reaches.csv", std::move(reach)},
            {"system.csv", std::move(sys)}};
}

}  // namespace view
