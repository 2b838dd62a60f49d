/*
 * Turns station readings from source files into records of the daily files, from command line to
 * report. run parses the arguments into Options and calls importReadings, which matches readings
 * to rows of the station table, brings them to field texts, merges them with the days each daily
 * file holds, and calls putInPlace once at the end. What happened is gathered in an Outcome, which
 * summaryText or summaryJson then prints without changing it. Since the files are put in place
 * last, a refusal raised while reading, converting or merging leaves the folder untouched. A dry
 * run takes the same path up to that last call.
 */
#include "Import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Dates.h"
#include "Text.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace import {

namespace {

std::string dateText(int key) { return tools::isoDate(key); }

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string trimmedText(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// The whole text of a file, read as the tools read their inputs (a regular file of bounded
// size), its line ends made LF.
std::string fileText(const std::string& name) {
    // Every line gets its LF back, the last one too, so the text ends in LF even where the file's
    // last line had no end.
    platform::InputFile in = platform::InputFile::open(name);
    std::string text;
    std::string_view line;
    while (in.next(line)) {
        text.append(line);
        text += '\n';
    }
    return text;
}

// A station's reading of one day, ready for its record.
struct DayValue {
    // One text per entry of valueFields, in the same order: later code pairs texts[t] with
    // values[t] and fields[t] by index.
    ValueTexts texts;  // each as it stands in its field
    char flag = ' ';
    // Both pointers lead into the sources vector of importReadings, which is filled before the
    // first DayValue is made and must not grow afterwards. They serve to name the earlier reading
    // when a second one disagrees with it.
    const Source* source = nullptr;  // where it was read
    const Reading* reading = nullptr;
};

struct Codes {
    bool provisional = false, estimated = false, approved = false;
    std::vector<std::string> notes;
};

// Qualification codes as the national service writes them, ':'-separated: P provisional, e
// estimated, A approved; any other (Ice, Eqp, Dis, ...) kept as a note.
Codes codesOf(std::string_view text) {
    // Empty pieces are skipped, so doubled separators do no harm. "P:e" sets provisional and
    // estimated; "A, Ice" sets approved and notes "Ice", the comma and the blank giving one empty
    // piece between them. The loop ends because the last piece moves at one past the text's size,
    // which also covers an empty text.
    Codes c;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(":,; ", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string code(text.substr(at, end - at));
        at = end + 1;
        if (code.empty()) continue;
        if (code == "P") c.provisional = true;
        else if (code == "e" || code == "E") c.estimated = true;
        else if (code == "A") c.approved = true;
        else c.notes.push_back(code);
    }
    return c;
}

// A value cell that says why there is no value ("Ice", "Eqp", "***") rather than giving one.
bool isNoValueWord(std::string_view t) {
    // An empty text gives false, so callers that count it as missing must test for it themselves.
    // One digit, point or sign is enough to make the answer false: "Ice" is a word, while "1e3" is
    // not and is refused later as no number.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '_';
    });
}

std::string numberText(double v, int decimals) {
    // Fixed notation, never an exponent, so that the result can go to fieldText: 1234.567 with one
    // decimal gives "1234.6", with none "1235".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Works in three stages: all inputs are read, each reading becomes a DayValue under its table row
// and date, then each kind's file is rebuilt as a whole text in memory. Only after all kinds have
// passed are the texts put in place, so a refusal in the last kind also holds back the first.
// Throws ImportError when an input or a daily file is refused, and when no reading is left to
// write.
Outcome importReadings(const Options& options) {
    Outcome o;
    if (!platform::isFolder(options.into)) throw ImportError(options.into + ": no such folder");
    const Stations table = readStations(options.stations, fileText(options.stations));
    // One summary per table row in table order: o.stations[k], values[k], fed[k] and table.rows[k]
    // all speak of the same row, so none of them may be sorted or filtered alone.
    for (const Station& s : table.rows) o.stations.push_back({s, 0, {}, 0, 0, 0, {}});
    std::vector<Source> sources;
    for (const std::string& f : options.sources) {
        sources.push_back(readSource(f, fileText(f)));
        o.sources.push_back(f + " (" + sources.back().format + ")");
    }
    // Both bounds are inclusive, and a bound not given leaves that side open.
    const auto inRange = [&](int key) {
        return (!options.from || key >= *options.from) && (!options.to || key <= *options.to);
    };

    // Each reading to the station rows it feeds; what no row takes is listed.
    std::vector<std::map<int, DayValue>> values(table.rows.size());
    // Tells a row whose source was found from one with no source at all; only the latter is warned
    // of after the loop.
    std::vector<bool> fed(table.rows.size(), false);
    std::map<std::string, int> unknown;  // "ID (parameter P, statistic S) in FILE" -> readings
    // One id can lead to several rows, as when the table tells them apart by parameter or
    // statistic, so a single reading may feed more than one station.
    std::map<std::string, std::vector<std::size_t>, std::less<>> rowsOf;  // by bareId
    for (std::size_t k = 0; k < table.rows.size(); ++k) rowsOf[std::string(bareId(table.rows[k].sourceId))].push_back(k);
    // Gives the loop below an empty list to refer to when an id is unknown, so that it simply does
    // not run and no list is copied.
    static const std::vector<std::size_t> noRows;
    for (const Source& src : sources) {
        for (const Reading& r : src.readings) {
            bool matched = false;
            const auto found = rowsOf.find(bareId(r.sourceId));
            for (std::size_t k : found == rowsOf.end() ? noRows : found->second) {
                const Station& s = table.rows[k];
                // A row and a reading disagree only where both name a parameter; a source that
                // names none, or a row that leaves it blank, matches any. The statistic below goes
                // by the same rule.
                if (!s.parameter.empty() && !r.parameter.empty() && s.parameter != r.parameter) continue;
                if (!s.statistic.empty() && !r.statistic.empty() && s.statistic != r.statistic) continue;
                // Said only where a reading is refused or warned of.
                auto what = [&] {
                    return std::string(kindName(s.kind)) + " " + std::to_string(s.number) + " (source " + s.sourceId + ", " +
                           dateText(r.dateKey) + ")";
                };
                auto where = [&] { return placeOf(src, r); };
                // A reservoir row needs content, evaporation and precipitation together, while the
                // other kinds take a single series. A mismatch is refused rather than passed over,
                // since id, parameter and statistic have already matched.
                if ((s.kind == Kind::Reservoir) != r.reservoirRow)
                    throw ImportError(where() + (s.kind == Kind::Reservoir
                                                   ? "a series for " + what() + ": a reservoir's readings come from a CSV "
                                                     "of date,id,content,evaporation,precipitation"
                                                   : "a reservoir row for " + what()));
                // Set before the range test, so that a station whose readings all fall outside the
                // days asked for is not reported as having no source.
                matched = fed[k] = true;
                if (!inRange(r.dateKey)) continue;
                StationSummary& sum = o.stations[k];
                const Codes codes = codesOf(r.codes);
                bool missing = false;
                for (const std::string& v : r.values)
                    if (v.empty() || isNoValueWord(v)) missing = true;
                // One missing value drops the whole reading, so a reservoir with content but no
                // evaporation gets no record that day. Only the reasons are counted here. The date
                // later counts among the station's missing days only if another station of its
                // kind has a value on it.
                if (missing) {
                    for (const std::string& v : r.values)
                        if (isNoValueWord(v)) ++sum.notes[v];
                    for (const std::string& n : codes.notes) ++sum.notes[n];
                    continue;
                }
                // The value as its field will hold it.
                const std::vector<ValueField>& fields = valueFields(s.kind);
                DayValue day;
                day.source = &src;
                day.reading = &r;
                bool converted = false;
                for (std::size_t v = 0; v < fields.size(); ++v) {
                    const ValueField& field = fields[v];
                    const std::string& text = r.values[v];
                    auto label = [&] { return std::string(field.name) + " of " + what(); };
                    // Must come before strtod, which would accept "1e3" and would read "1,200" as
                    // 1 without complaint.
                    if (!isDecimal(text))
                        throw ImportError(where() + "\"" + text + "\" is not a number (" + label() + ")");
                    // The unit: the table's (a reservoir's depths after its semicolon), else the
                    // daily files' own; a unit the source names must be the same.
                    std::string unit = s.unit;
                    // For a reservoir the table's unit is a pair such as "A;B": the content takes
                    // A, the two depths take B. With "A" alone the depths are left without a unit
                    // and count as being in the daily files' own.
                    if (s.kind == Kind::Reservoir) {
                        const std::size_t semi = unit.find(';');
                        unit = field.unit == Field::Depth ? (semi == std::string::npos ? "" : unit.substr(semi + 1))
                                                          : unit.substr(0, semi);
                    }
                    // The row's own factor multiplies on top of the unit's, so a row can scale its
                    // readings even when the units agree.
                    const double factor = (unit.empty() ? 1.0 : *unitFactor(trimmedText(unit), field.unit)) * s.factor;
                    // Only the first value is checked, against the unit factor without the row's
                    // own factor. Factors are compared rather than names, so two spellings with
                    // the same factor agree. A source unit that unitFactor does not know gives no
                    // factor and is not compared.
                    if (v == 0 && !r.unit.empty()) {
                        const std::optional<double> said = unitFactor(r.unit, field.unit);
                        const double expected = unit.empty() ? 1.0 : *unitFactor(trimmedText(unit), field.unit);
                        if (said && *said != expected)
                            throw ImportError(where() + "the source gives " + label() + " in " + r.unit + ", the table " +
                                              table.file + ":" + std::to_string(s.line) + " says " +
                                              (unit.empty() ? "the daily files' unit" : unit));
                    }
                    std::string out;
                    double value = std::strtod(text.c_str(), nullptr);
                    // Without conversion the source's digits go to the record as text, not by way
                    // of a double, and a text too wide is refused rather than rounded. The
                    // comparison with 1 is exact, so any other factor takes the rounding branch.
                    if (factor == 1) {
                        out = fieldText(text, field.width);
                        if (out.empty())
                            throw ImportError(where() + text + " needs more than the " + std::to_string(field.width) +
                                              " columns of its field: it cannot be held exactly (" + label() + ")");
                    } else {
                        // Converted: rounded to the field's decimals, fewer where its columns
                        // do not hold them.
                        value *= factor;
                        // Takes the first text that fits, starting with the most decimals: with
                        // two decimals 1234.567 is tried as 1234.57, then 1234.6, then 1235. The
                        // loop stops as soon as out is filled, and out stays empty only if even
                        // the whole number is too wide.
                        for (int d = field.decimals; d >= 0 && out.empty(); --d) out = fieldText(numberText(value, d), field.width);
                        if (out.empty())
                            throw ImportError(where() + text + " in " + unit + " is " + numberText(value, 0) + ", more than the " +
                                              std::to_string(field.width) + " columns of its field hold (" + label() + ")");
                        // Read back from the rounded text so that the limit is tested on what the
                        // record will hold: 89999.996 kept with two decimals becomes 90000.00 and
                        // reaches a limit of 90000.
                        value = std::strtod(out.c_str(), nullptr);
                        converted = true;
                    }
                    if (value >= field.limit)  // written as the source says; the run repairs it and says so
                        o.warnings.push_back(where() + out + " is at or above " + numberText(field.limit, 0) +
                                             ": the flow-accounting program takes it as no reading (the previous day's "
                                             "value, or 0 for a precipitation) and says so in its report (" + label() + ")");
                    day.texts.push_back(out);
                }
                // The record has one flag column, so the codes are ranked: "P:e" gives E, and
                // approved shows only when neither of the other two is set.
                day.flag = codes.estimated ? 'E' : codes.provisional ? 'P' : codes.approved ? 'A' : ' ';
                // The first reading of a station's day is the one kept. A repeat with the same
                // texts, for instance from a second source, is skipped before the counts below so
                // that the day is counted once; its flag and notes are not looked at. A repeat
                // with other texts stops the import, as nothing here could tell which is right.
                auto [it, fresh] = values[k].try_emplace(r.dateKey, day);
                if (!fresh) {
                    if (it->second.texts != day.texts)
                        throw ImportError(where() + "a second reading of " + what() + ", not the same as the one at " +
                                          placeOf(*it->second.source, *it->second.reading));
                    continue;
                }
                ++sum.days;
                sum.provisional += codes.provisional;
                sum.estimated += codes.estimated;
                sum.converted += converted;
                for (const std::string& n : codes.notes) ++sum.notes[n];
            }
            if (!matched) {
                // Readings that no row takes are counted per id, parameter, statistic and file, so
                // a long series gives one warning with a number and not one for each day.
                std::string id = r.sourceId;
                if (!r.parameter.empty() || !r.statistic.empty())
                    id += " (parameter " + (r.parameter.empty() ? "-" : r.parameter) + ", statistic " +
                          (r.statistic.empty() ? "-" : r.statistic) + ")";
                ++unknown[id + " in " + src.file];
            }
        }
    }
    for (const auto& [id, n] : unknown)
        o.warnings.push_back(id + ": no station of " + table.file + " takes it (" + std::to_string(n) + " readings passed over)");
    for (std::size_t k = 0; k < table.rows.size(); ++k)
        if (!fed[k])
            o.warnings.push_back(place(table.file, table.rows[k].line) + std::string(kindName(table.rows[k].kind)) + " " +
                                 std::to_string(table.rows[k].number) + " (source " + table.rows[k].sourceId +
                                 "): no source file holds its readings");

    // Each daily file: the days its stations have values for, into the file in date order.
    std::vector<NewFile> writes;
    for (Kind kind : {Kind::Gauge, Kind::Diversion, Kind::Reservoir}) {
        // Both maps are sorted, which is what gives the records their date order and, within a
        // day, their number order; the merge below depends on it. The pointers lead into values,
        // which is not changed any more.
        std::map<int, std::map<int, const DayValue*>> days;  // date key -> number -> value
        std::vector<std::size_t> rows;
        for (std::size_t k = 0; k < table.rows.size(); ++k) {
            if (table.rows[k].kind != kind) continue;
            rows.push_back(k);
            for (const auto& [key, v] : values[k]) days[key][table.rows[k].number] = &v;
        }
        // A kind without imported readings is left alone: its daily file is neither read nor
        // rewritten, and it has no entry in the summary.
        if (days.empty()) continue;
        FileSummary fs;
        fs.kind = kind;
        fs.path = platform::inFolder(options.into, dailyFileName(kind));
        const DailyFile file = readDaily(kind, fs.path);
        // Days the file holds already: refused unless replaced.
        std::map<int, const DailyDay*> held;
        for (const DailyDay& d : file.days) held[d.dateKey] = &d;
        std::vector<int> overlap;
        for (const auto& [key, _] : days)
            if (held.count(key)) overlap.push_back(key);
        // The test goes by day, not by station: a day the file holds is refused without --replace
        // even when its records belong to other stations than the imported ones.
        if (!overlap.empty() && !options.replace)
            throw ImportError(fs.path + ": holds " + tools::isoDateRanges(overlap) +
                              " already (--replace replaces their records and lists what changes)");
        // The imported days' records.
        std::map<int, std::vector<DailyLine>> newDays;
        for (const auto& [key, byNumber] : days) {
            fs.days.push_back(key);
            for (const auto& [number, v] : byNumber) {
                DailyLine line;
                line.number = number;
                line.dateKey = key;
                // Built in a dry run too, so that a value failing to read back is refused there
                // just as in a real run.
                line.text = dailyRecord(kind, number, key, v->flag, v->texts);
                for (std::size_t t = 0; t < v->texts.size(); ++t) line.values[t] = std::strtod(v->texts[t].c_str(), nullptr);
                fs.newLines.push_back(line.text);
                newDays[key].push_back(std::move(line));
                ++fs.records;
            }
        }
        // Replaced days: the records of the stations imported take the place of theirs; the
        // day's other records stay as they stand. Every value changed is listed, and every
        // record added.
        const std::vector<ValueField>& fields = valueFields(kind);
        auto fieldOf = [&](const DailyLine& l, std::size_t v) {  // as the field stands in the line
            const std::vector<std::string> t = fieldTexts(kind, l.text);
            return v < t.size() ? t[v] : std::string();
        };
        for (int key : overlap) {
            fs.replaced.push_back(key);
            // A reference, because the merged list is put back in its place at the end of the
            // loop; the file text below is then written from newDays alone for such a day.
            std::vector<DailyLine>& incoming = newDays[key];
            // These pointers lead into incoming, which therefore has to stay unchanged until the
            // comparisons and the list of added records are done. The merge copies records out of
            // it and does not move them.
            std::map<int, const DailyLine*> after;
            for (const DailyLine& l : incoming) after[l.number] = &l;
            std::vector<DailyLine> merged;
            std::set<int> before;
            // A merge of two lists in ascending number order. With records 1, 3, 5 in the file and
            // 2, 3 imported, the day becomes 1, 2, the imported 3, and 5: 2 goes in ahead of the
            // old 3, the old 3 is compared but not copied, and 5 stays because nothing was
            // imported for it.
            auto in = incoming.begin();
            for (const DailyLine& old : held[key]->lines) {
                before.insert(old.number);
                while (in != incoming.end() && in->number < old.number) merged.push_back(*in++);
                const auto a = after.find(old.number);
                if (a == after.end()) {
                    merged.push_back(old);  // no reading of it in this import: kept
                    continue;
                }
                for (std::size_t v = 0; v < fields.size(); ++v) {
                    // Compared as the program reads them: a real field as a float.
                    const bool isReal = !(kind == Kind::Reservoir && v == 0);
                    // Two texts that give the same float are no change to the programs: 1234567.01
                    // and 1234567.02 both become 1234567. The new text is written all the same,
                    // but not listed. A reservoir's content is the one value compared as a double.
                    const bool same = isReal ? static_cast<float>(old.values[v]) == static_cast<float>(a->second->values[v])
                                             : old.values[v] == a->second->values[v];
                    if (!same)
                        o.changes.push_back({dailyFileName(kind), key, old.number, fields[v].name, fieldOf(old, v),
                                             fieldOf(*a->second, v)});
                }
                if (in != incoming.end() && in->number == old.number) merged.push_back(*in++);
            }
            while (in != incoming.end()) merged.push_back(*in++);
            // Records whose number the day did not have before; the field name "record" with an
            // empty earlier value marks them for the summaries.
            for (const DailyLine& l : incoming)
                if (!before.count(l.number))
                    o.changes.push_back({dailyFileName(kind), key, l.number, "record", "", trimmedText(l.text)});
            // Has to stay the last step for the day, since it ends the life of the records that
            // after points to.
            incoming = std::move(merged);
        }
        // The new file: its own days kept as they stand, the imported ones in their place.
        std::string text;
        // The dates in the order written, needed for the check on skipped days and to find the
        // last day. It covers the whole new file, so a gap that was there before the import is
        // warned of as well. Keys are year x 1000 + day of year, which is why nextDay is asked
        // instead of adding one: 2023365 is followed by 2024001. No gap is reported after a key of
        // 0.
        std::vector<int> order;
        auto next = newDays.begin();
        auto emitNew = [&](std::map<int, std::vector<DailyLine>>::iterator it) {
            for (const DailyLine& l : it->second) text += l.text + "\n";
            order.push_back(it->first);
        };
        // Walks the file's days and the imported ones side by side, both ascending. With 2024152
        // and 2024153 in the file and 2024153 and 2024155 imported, 152 is copied as it stands,
        // 153 comes from newDays, and 155 is added after the loop.
        for (const DailyDay& d : file.days) {
            while (next != newDays.end() && next->first < d.dateKey) emitNew(next++);
            if (next != newDays.end() && next->first == d.dateKey) {
                emitNew(next++);
                continue;
            }
            for (const DailyLine& l : d.lines) text += l.text + "\n";
            order.push_back(d.dateKey);
        }
        while (next != newDays.end()) emitNew(next++);
        // Days the file would skip: the programs take its days one after the other.
        for (std::size_t i = 1; i < order.size(); ++i)
            if (order[i] != nextDay(order[i - 1]) && order[i - 1] != 0)
                o.warnings.push_back(fs.path + ": no day between " + dateText(order[i - 1]) + " and " + dateText(order[i]) +
                                     ": the programs would take " + dateText(order[i]) + " for the day after " +
                                     dateText(order[i - 1]));
        // Missing readings: the days of the import without the station's reading.
        for (std::size_t k : rows)
            for (int key : fs.days)
                if (!values[k].count(key)) o.stations[k].missingDays.push_back(key);
        // The last day of the flow file without every gauge: not a complete day for the program.
        if (kind == Kind::Gauge && !order.empty()) {
            const int last = order.back();
            // The gauges with a record on the last day. For a replaced day newDays already holds
            // the merged list, so records kept from the file count as present too.
            std::set<int> present;
            if (newDays.count(last))
                for (const DailyLine& l : newDays[last]) present.insert(l.number);
            else
                for (const DailyDay& d : file.days)
                    if (d.dateKey == last)
                        for (const DailyLine& l : d.lines) present.insert(l.number);
            // Only gauges of the station table can be lacking; one that the file knows and the
            // table does not is not looked for.
            std::vector<int> lacking;
            for (std::size_t k : rows)
                if (!present.count(table.rows[k].number)) lacking.push_back(table.rows[k].number);
            std::sort(lacking.begin(), lacking.end());
            if (!lacking.empty()) {
                std::string names;
                for (int g : lacking) names += (names.empty() ? "" : ", ") + std::to_string(g);
                // Compares the highest lacking number with the highest present one, which is why
                // lacking is sorted first. With gauges 1 and 3 present, a lacking 2 lies inside
                // the day's records, while a lacking 4 lies past their end and makes the day
                // incomplete. The test for an empty set comes first because rbegin of an empty set
                // must not be read.
                const bool trailing = present.empty() || lacking.back() > *present.rbegin();
                o.warnings.push_back(fs.path + ": the last day " + dateText(last) + " lacks the reading of gauge" +
                                     (lacking.size() > 1 ? "s " : " ") + names +
                                     (trailing ? ": the flow-accounting program does not take it as a complete day (it is "
                                                 "not accounted, and with projected days the projection starts there)"
                                               : ": the program will take the previous day's flow for it"));
            }
        }
        // writes and o.files grow together, one entry each per kind, so that index i means the
        // same file in both. The path is copied here before fs is moved away.
        writes.push_back({fs.path, text, file.exists});
        o.files.push_back(std::move(fs));
    }
    // Reached when no kind had a day to write, so an import that would change nothing is refused
    // and not reported as done.
    if (o.files.empty())
        throw ImportError("no readings for any station of " + table.file +
                          (options.from || options.to ? " in the days asked for" : std::string()));
    if (!options.dryRun) {
        // putInPlace names only the files it kept, so the list can be shorter than writes and
        // needs its own index: if the first file is new and the second existed, kept[0] belongs to
        // o.files[1].
        const std::vector<std::string> kept = putInPlace(writes);
        std::size_t k = 0;
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (writes[i].exists) o.files[i].kept = kept[k++];
    }
    return o;
}

// In a dry run the records themselves come first, then the same report as for a real run with "not
// written" in it.
std::string summaryText(const Outcome& o, const Options& options) {
    std::ostringstream out;
    if (options.dryRun)
        for (const FileSummary& f : o.files) {
            out << f.path << ": would write " << f.records << " records of " << tools::isoDateRanges(f.days)
                << (f.replaced.empty() ? "" : " (in place of the records it holds of those days)") << "\n";
            for (const std::string& l : f.newLines) out << l << "\n";
        }
    for (const std::string& s : o.sources) out << "read " << s << "\n";
    for (const FileSummary& f : o.files) {
        out << f.path << ": " << f.records << " records of " << f.days.size() << " day" << (f.days.size() == 1 ? "" : "s")
            << " (" << tools::isoDateRanges(f.days) << ")";
        if (!f.replaced.empty()) out << ", of them " << f.replaced.size() << " replaced";
        if (options.dryRun) out << "; not written (--dry-run)";
        else out << (f.kept.empty() ? "; written" : "; written, the earlier file kept as " + f.kept);
        out << "\n";
    }
    for (const Change& c : o.changes) {
        out << c.file << " " << dateText(c.dateKey) << " " << c.number << " ";
        if (c.field == "record")
            out << "added: " << c.after;
        else
            out << c.field << ": " << c.before << " -> " << c.after;
        out << "\n";
    }
    // snprintf cuts a row that would not fit in the buffer. The notes can be of any length, so
    // they go straight to the stream after the fixed columns. The widths here must match those of
    // the station rows below.
    char line[200];
    std::snprintf(line, sizeof line, "%-16s %-9s %8s %5s %7s %11s %9s %9s  %s\n", "source", "kind", "number", "days",
                  "missing", "provisional", "estimated", "converted", "missing days, notes");
    out << line;
    for (const StationSummary& s : o.stations) {
        std::string notes = s.missingDays.empty() ? "" : tools::isoDateRanges(s.missingDays);
        for (const auto& [code, n] : s.notes) notes += (notes.empty() ? "" : "; ") + code + " " + std::to_string(n);
        std::snprintf(line, sizeof line, "%-16s %-9s %8d %5d %7zu %11d %9d %9d  ", s.station.sourceId.c_str(),
                      kindName(s.station.kind), s.station.number, s.days, s.missingDays.size(), s.provisional,
                      s.estimated, s.converted);
        out << line << notes << "\n";
    }
    int missing = 0;
    for (const StationSummary& s : o.stations) missing += static_cast<int>(s.missingDays.size());
    if (missing > 0)
        out << missing << (missing == 1 ? " reading" : " readings")
            << " missing: left out, never invented (the flow-accounting program repairs such a day as its readers do, "
            << "and says so in its report)\n";
    for (const std::string& w : o.warnings) out << "warning: " << w << "\n";
    return out.str();
}

// Carries the same Outcome as summaryText for other programs to read. The library sorts an
// object's keys by name, so the order of the assignments here does not show in the output.
std::string summaryJson(const Outcome& o, const Options& options) {
    using nlohmann::json;
    json j;
    j["dry_run"] = options.dryRun;
    j["sources"] = o.sources;
    j["files"] = json::array();
    for (const FileSummary& f : o.files) {
        json days = json::array(), replaced = json::array();
        for (int d : f.days) days.push_back(dateText(d));
        for (int d : f.replaced) replaced.push_back(dateText(d));
        // kept is null when there was no earlier file to keep, and in a dry run. The records
        // appear as "lines" in a dry run only.
        json x{{"file", f.path}, {"records", f.records}, {"days", days}, {"replaced", replaced},
               {"written", !options.dryRun}, {"kept", f.kept.empty() ? json(nullptr) : json(f.kept)}};
        if (options.dryRun) x["lines"] = f.newLines;
        j["files"].push_back(x);
    }
    j["changes"] = json::array();
    for (const Change& c : o.changes)
        j["changes"].push_back({{"file", c.file}, {"date", dateText(c.dateKey)}, {"number", c.number},
                                {"field", c.field}, {"before", c.before}, {"after", c.after}});
    j["stations"] = json::array();
    for (const StationSummary& s : o.stations) {
        json missing = json::array();
        for (int d : s.missingDays) missing.push_back(dateText(d));
        j["stations"].push_back({{"source_id", s.station.sourceId}, {"kind", kindName(s.station.kind)},
                                 {"number", s.station.number}, {"name", s.station.name}, {"days", s.days},
                                 {"missing", missing.size()}, {"missing_days", missing},
                                 {"provisional", s.provisional}, {"estimated", s.estimated},
                                 {"converted", s.converted}, {"notes", s.notes}});
    }
    j["warnings"] = o.warnings;
    return j.dump(2) + "\n";
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: flowac-import --stations STATIONS [--into DIR] [--from DATE] [--to DATE] [--replace]\n"
        "                     [--dry-run] [--json] FILE...\n";
    const char* help =
        "Adds the readings of the files an office receives to the daily files FLOWAC.HSF (gauge\n"
        "flows), FLOWAC.HSD (diversions) and FLOWAC.HSR (reservoirs) of a working directory, in\n"
        "date and number order, and gives a summary per station.\n"
        "\n"
        "  --stations STATIONS  CSV: source_id,kind,number[,parameter,statistic,unit,factor,name];\n"
        "                       kind gauge, diversion or reservoir; number the daily files'\n"
        "  --into DIR           the working directory (default: the current one)\n"
        "  --from DATE, --to DATE  only these days (YYYY-MM-DD or year x 1000 + day of year);\n"
        "                       default: every day the sources hold\n"
        "  --replace            replace the records of the days a file holds already, listing every\n"
        "                       value changed (a station without a reading keeps its record)\n"
        "  --dry-run            print the records it would write; change nothing\n"
        "  --json               the summary as JSON\n"
        "  FILE...              sources, told apart by their content: RDB daily values, WaterML 2.0,\n"
        "                       the Water Data API's daily values (GeoJSON or CSV), CSV in long form\n"
        "                       (date,id,value[,flag]; reservoirs date,id,content,evaporation,\n"
        "                       precipitation[,flag]) or wide form (date, one column per source id)\n"
        "\n"
        "The files are written in full first and then put in place together (a stop half-way is\n"
        "undone, by the next run after a kill); the file it replaces is kept as NAME.1 (or the next\n"
        "free number). A missing reading is left out, never invented.\n"
        "Exit status: 0 written (or, with --dry-run, would be), 1 refused: nothing was written,\n"
        "2 wrong command line.\n";
    Options o;
    // Moves the caller's i on to the value, so the loop does not take it for an argument of its
    // own. Whatever follows is taken as the value, even a text that starts with a dash. Null means
    // the message is already out and the caller has to return 2.
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            err << "flowac-import: " << name << " needs a value (see flowac-import --help)\n";
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            out << usage << help;
            return 0;
        } else if (a == "--version") {
            out << "flowac-import 1.0\n";
            return 0;
        } else if (a == "--stations" || a == "--into") {
            // i moves on in this call, but a still views the option's name, so the choice of
            // target below remains right.
            const char* v = value(i, argv[i]);
            if (!v) return 2;
            (a == "--stations" ? o.stations : o.into) = v;
        } else if (a == "--from" || a == "--to") {
            const char* v = value(i, argv[i]);
            if (!v) return 2;
            const std::optional<int> key = tools::parseDate(v);
            if (!key) {
                err << "flowac-import: " << a << " \"" << v
                    << "\" is not a date (YYYY-MM-DD, or year x 1000 + day of year as 2024154)\n";
                return 2;
            }
            (a == "--from" ? o.from : o.to) = key;
        } else if (a == "--replace") {
            o.replace = true;
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "flowac-import: unknown option " << a << " (see flowac-import --help)\n";
            return 2;
        } else {
            // Sources keep the order of the command line. A lone "-" also ends up here, as a file
            // name.
            o.sources.emplace_back(a);
        }
    }
    if (o.stations.empty() || o.sources.empty()) {
        err << "flowac-import: " << (o.stations.empty() ? "--stations STATIONS" : "a source FILE") << " is needed\n"
            << usage;
        return 2;
    }
    // Date keys compare in calendar order as plain integers, the year being the leading part.
    if (o.from && o.to && *o.from > *o.to) {
        err << "flowac-import: --from " << dateText(*o.from) << " is after --to " << dateText(*o.to) << "\n";
        return 2;
    }
    try {
        // The summary is printed only after the import has returned, so a refused import puts
        // nothing on out.
        const Outcome outcome = importReadings(o);
        out << (o.json ? summaryJson(outcome, o) : tools::visibleLines(summaryText(outcome, o)));
        return 0;
    } catch (const PartlyWritten& e) {
        // Returns at once, because the closing line "nothing was written" would be untrue here.
        // The other two handlers fall through to it.
        err << "flowac-import: " << tools::visible(e.what()) << "\n";
        return 1;
    } catch (const ImportError& e) {
        err << "flowac-import: " << tools::visible(e.what()) << "\n";
    } catch (const platform::FileError& e) {
        err << "flowac-import: " << tools::visible(e.what()) << "\n";
    }
    err << "flowac-import: nothing was written\n";
    return 1;
}

}  // namespace import
