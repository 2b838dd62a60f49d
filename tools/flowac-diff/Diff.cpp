// Comparing two runs: the results files value by value, the report streams line by line.
#include "Diff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Dates.h"
#include "Text.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/ReportHeading.h"
#include "formats/flow/Results.h"
#include "formats/flow/ResultsReader.h"
#include "network/State.h"
#include "platform/Files.h"

namespace diff {

namespace {

using namespace formats::flow;

// A value of the file: the record's type and identifier and the value's place in it.
struct Key {
    char type;
    int id;
    int k;
    // Orders diversions, reservoirs, reaches, then the rest, and inside a kind by identifier and
    // value index. compareResults visits its keys in this order, and its stable sort keeps it
    // between rows with equal differences.
    bool operator<(const Key& o) const {
        return type != o.type ? kindOrder(type) < kindOrder(o.type) : id != o.id ? id < o.id : k < o.k;
    }
    static int kindOrder(char t) { return t == 'D' ? 0 : t == 'R' ? 1 : t == 'F' ? 2 : 3; }
};

// The number is what compareResults subtracts. The text is what the reports print, and it also
// stands in for the number when the field overflowed.
struct Value {
    double number = 0;
    std::string text;  // as written
    bool overflow = false;
};

using Series = std::map<int, Value>;  // date key -> value
// The days are kept beside the values so that a day missing from one run is reported once, instead
// of once for each value of that day.
struct File {
    std::map<Key, Series> values;
    std::set<int> days;
};

// Turns a results text into one series per value. A record line with five values adds one entry to
// each of five series, under keys whose k runs from 0 to 4. If a type, identifier and day occur
// again, the later line replaces the earlier one.
File readResults(const std::string& name, const std::string& text) {
    // Throwing from the sink ends the reading at the first reported problem, so no half-read file
    // reaches the comparison.
    struct Refuse : records::ProblemSink {
        void error(records::Problem problem) override { throw DiffError(problem.message); }
    } refuse;
    File f;
    platform::InputFile in = platform::InputFile::fromText(name, text);
    ResultsReader reader(name, refuse);
    ResultRecord r;
    std::string_view line;
    while (in.next(line)) {
        reader.read(line, in.lineNo(), r);
        f.days.insert(r.frame.dateKey);
        for (int k = 0; k < r.values; ++k) {
            // The text is copied into a string of its own because r is filled again by the next
            // line.
            Value v{r.value[static_cast<std::size_t>(k)], std::string(r.valueText(k)), r.overflowed(k)};
            f.values[{r.frame.type, r.frame.id, k}][r.frame.dateKey] = std::move(v);
        }
    }
    reader.finish();
    return f;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The name and unit of value k of a record.
std::pair<std::string, std::string> nameOf(char type, int id, int k) {
    auto fromDefinition = [&](const formats::Definition& d) {
        std::vector<std::string> w = words(d.fields);
        // For k = 0 this is index 2, the third word of the definition's fields.
        const std::size_t at = static_cast<std::size_t>(k) + 2;  // after the identifier and the date
        // An index past the named fields gets a counted name: k = 6 without a name becomes "value
        // 7".
        return at < w.size() ? w[at] : "value " + std::to_string(k + 1);
    };
    switch (type) {
        case 'D': return {fromDefinition(diversionResultDefinition), k < 2 ? "cfs" : "AF"};
        case 'R': return {fromDefinition(reservoirResultDefinition), k == 1 || k == 2 ? "cfs" : "AF"};
        // Index 4 is the priority date, so its differences are counted in days. compareResults
        // tests the same index, and the two must stay in step.
        case 'F': return {fromDefinition(reachResultDefinition), k == 4 ? "days" : "cfs"};
        default: break;
    }
    static const char* const yearTotals[] = {"ytdContentChange", "ytdFerncroftStored", "ytdTotalStored",
                                             "ytdUnaccountedStored", "earlySeasonFill"};
    // k counts from 0 in either record, so k = 0 is storageRight1 here, while in the next record k
    // = 0 is storageRight6 and k = 1 is storageRight7.
    if (id == SystemResult::storageRights1to5) return {"storageRight" + std::to_string(k + 1), "AF"};
    if (id == SystemResult::storageRights6and7) return {"storageRight" + std::to_string(k + 6), "AF"};
    // The bound on k keeps the index inside the five names; a later value falls through to the
    // counted name.
    if (id == SystemResult::yearTotals && k < 5) return {yearTotals[k], "AF"};
    return {"value " + std::to_string(k + 1), "AF"};
}

const char* kindOf(char type) {
    return type == 'D' ? "diversion" : type == 'R' ? "reservoir" : type == 'F' ? "reach" : "system";
}

// Only a text of exactly eight digits is rewritten, so "19100704" becomes "1910-07-04". Anything
// else, such as the text of an overflowed field, is returned as it was written.
std::string isoPriority(const std::string& text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return text;
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
}

// Joins the lines again with a plain line feed after each one. A file error is turned into a
// DiffError, the type for which the program's run prints a message and returns 2.
std::string readFile(const std::string& path) {
    try {
        platform::InputFile in = platform::InputFile::open(path);
        std::string text;
        std::string_view line;
        while (in.next(line)) (text += line) += '\n';
        return text;
    } catch (const platform::FileError& e) {
        throw DiffError(e.what());
    }
}

// Splits with the same reader that readResults uses, and copies each line because the reader is
// gone when the function returns.
std::vector<std::string> lines(const std::string& text) {
    platform::InputFile in = platform::InputFile::fromText("", text);
    std::vector<std::string> out;
    std::string_view line;
    while (in.next(line)) out.emplace_back(line);
    return out;
}

// The lines with each day heading's run date blanked, so that runs on other days compare equal.
std::vector<std::string> withoutRunDates(std::vector<std::string> lines) {
    // Starts at 1 because a heading is recognised from two lines together, the one before and the
    // one that holds the date. The date's columns count from 1 and include the last, so columns
    // 100 to 107 would be 8 characters from offset 99. Blanks of the same length leave the other
    // columns where they were.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (const auto h = formats::flow::readHeading(lines[i - 1], lines[i]))
            lines[i].replace(static_cast<std::size_t>(h->runDateFirst - 1),
                             static_cast<std::size_t>(h->runDateLast - h->runDateFirst + 1),
                             static_cast<std::size_t>(h->runDateLast - h->runDateFirst + 1), ' ');
    return lines;
}

}  // namespace

// The result has a fixed starting point that cancels when two results are subtracted. 18650315
// gives 681191 and 18660315 gives 681556, which are 365 apart. The date is not checked for being a
// real one.
long daysOf(int date) {
    // Days from the civil date (proleptic Gregorian), for differences between priority dates.
    long y = date / 10000, m = date / 100 % 100, d = date % 100;
    // January and February count as the end of the year before, so that a leap day is the last day
    // of its year and shifts no later month.
    y -= m <= 2;
    // Division in C++ rounds towards zero; taking 399 off a negative year first makes it round
    // down, so yoe stays between 0 and 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 0 for March,
    // 31 for April, 61 for May.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Adds a leap day for every fourth year and takes one off for every hundredth. The leap day of
    // the 400th year is contained in the 146097 days of an era.
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

Comparison compareResults(const std::string& nameA, const std::string& textA, const std::string& nameB,
                          const std::string& textB, const Options& options) {
    // Both texts are read completely before anything is compared, so an unreadable line in either
    // one throws and no partial result is returned.
    const File a = readResults(nameA, textA), b = readResults(nameB, textB);
    Comparison c;
    std::vector<int> onlyA, onlyB;
    // The days come out of a set in ascending order, and onlyA and onlyB keep that order for the
    // ranges made from them.
    for (int d : a.days)
        if (!b.days.count(d)) onlyA.push_back(d);
    for (int d : b.days)
        if (!a.days.count(d)) onlyB.push_back(d);
    if (!onlyA.empty()) c.other.push_back({"days only in " + nameA + ": " + tools::isoDateRanges(onlyA)});
    if (!onlyB.empty()) c.other.push_back({"days only in " + nameB + ": " + tools::isoDateRanges(onlyB)});

    // The state is built here only for its table of gauge numbers, which the loop below turns
    // round to find a reach by its gauge. Where two reaches have the same gauge number, the higher
    // reach stays in the map.
    auto state = std::make_unique<network::State>();
    std::map<int, int> reachOfGauge;
    for (int r = 1; r <= network::cap::gaugeNumbers; ++r) reachOfGauge[state->flowStationNo(r)] = r;
    // The union of both runs' keys, so a value found in only one of them is still visited, and one
    // found in both is visited once.
    std::set<Key> keys;
    for (const auto& [k, s] : a.values) keys.insert(k);
    for (const auto& [k, s] : b.values) keys.insert(k);
    std::set<std::pair<char, int>> onlyReported;
    for (const Key& key : keys) {
        auto ia = a.values.find(key), ib = b.values.find(key);
        const auto [name, unit] = nameOf(key.type, key.id, key.k);
        if (ia == a.values.end() || ib == b.values.end()) {
            // The insertion succeeds only the first time for a type and identifier. A record of
            // five values that one run lacks therefore gives one message and not five.
            if (onlyReported.insert({key.type, key.id}).second)
                c.other.push_back({std::string(kindOf(key.type)) + " " + std::to_string(key.id) + ": only in " +
                                   (ia == a.values.end() ? nameB : nameA)});
            continue;
        }
        ValueDifference v;
        v.kind = kindOf(key.type);
        v.id = key.id;
        if (key.type == 'F') {
            // A gauge number without a reach in the table leaves 0, which the reports take as not
            // known.
            auto g = reachOfGauge.find(key.id);
            v.reach = g == reachOfGauge.end() ? 0 : g->second;
        }
        v.value = name;
        v.unit = unit;
        // Priority dates are numbers of the form yyyymmdd. Subtracting them directly would make
        // 18650315 and 18660315 differ by 10000, where daysOf gives 365.
        const bool priority = key.type == 'F' && key.k == 4;
        for (const auto& [day, x] : ia->second) {
            auto y = ib->second.find(day);
            if (y == ib->second.end()) continue;  // the day is missing in one: said above
            double difference = 0;
            bool differs;
            // For an overflowed value only the texts are compared and the difference stays 0. Such
            // a day counts as differing but does not raise the largest difference.
            if (x.overflow || y->second.overflow) {
                differs = x.text != y->second.text;
            } else if (priority) {
                // Rounded to whole numbers so that the dates are compared exactly; the tolerance
                // plays no part for them.
                const int p = static_cast<int>(std::lround(x.number)), q = static_cast<int>(std::lround(y->second.number));
                differs = p != q;
                difference = std::fabs(static_cast<double>(daysOf(q) - daysOf(p)));
            } else {
                difference = std::fabs(y->second.number - x.number);
                // The small addition absorbs binary rounding: 12.3 - 12.2 comes out slightly above
                // 0.1, and with a tolerance of 0.1 it must still count as no difference.
                differs = difference > options.tolerance + 1e-9;
            }
            if (!differs) continue;
            // The series is ordered by date key, so the first differing day met is also the
            // earliest.
            if (v.days == 0) v.firstDay = day;
            ++v.days;
            // The first differing day is recorded even if its difference is 0, as with an
            // overflow, so that a and b are filled. Later days must be strictly larger, which
            // leaves the earliest of equal days in place.
            if (v.days == 1 || difference > v.largest) {
                v.largest = difference;
                v.largestDay = day;
                v.a = priority ? isoPriority(x.text) : x.text;
                v.b = priority ? isoPriority(y->second.text) : y->second.text;
            }
        }
        if (v.days > 0) c.values.push_back(v);
    }
    // Sorts by the bare number whatever the unit, so a date 365 days off comes before a flow 2.0
    // cfs off.
    std::stable_sort(c.values.begin(), c.values.end(),
                     [](const ValueDifference& x, const ValueDifference& y) { return x.largest > y.largest; });
    return c;
}

// Compares by position, without realigning: a line inserted in one report makes the following
// lines count as differing wherever their neighbours are unlike. Lines beyond the shorter report
// are not counted but show in the two totals. Nothing is added when the reports agree.
void compareReports(const std::string& nameA, const std::string& textA, const std::string& nameB,
                    const std::string& textB, Comparison& into) {
    const std::vector<std::string> a = lines(textA), b = lines(textB);
    // The copies without run dates are only for comparing; the message quotes the lines from a and
    // b, with their dates.
    const std::vector<std::string> dateless[] = {withoutRunDates(a), withoutRunDates(b)};
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (dateless[0][i] != dateless[1][i]) {
            if (differing++ == 0) first = i;
        }
    if (differing == 0 && a.size() == b.size()) return;
    std::string what = nameA + " and " + nameB + ": ";
    if (differing > 0)
        what += std::to_string(differing) + " line" + (differing == 1 ? "" : "s") + " differ, the first at line " +
                std::to_string(first + 1) + ":\n  < " + a[first] + "\n  > " + b[first];
    if (a.size() != b.size())
        what += std::string(differing ? "\n  " : "") + std::to_string(a.size()) + " lines against " +
                std::to_string(b.size());
    into.other.push_back({what});
}

Comparison compare(const std::string& a, const std::string& b, const Options& options) {
    namespace fs = std::filesystem;
    // With an error code is_directory does not throw for a missing path but answers false. Two
    // missing paths are thus taken as files, and readFile reports the first.
    std::error_code ea, eb;
    const bool dirA = fs::is_directory(a, ea), dirB = fs::is_directory(b, eb);
    if (dirA != dirB) throw DiffError(std::string(dirA ? a : b) + ": a folder, and " + (dirA ? b : a) +
                                      " is not: give two results files or two run folders");
    if (!dirA) return compareResults(a, readFile(a), b, readFile(b), options);
    const std::string nalA = a + "/FLOWAC.NAL", nalB = b + "/FLOWAC.NAL";
    Comparison c = compareResults(nalA, readFile(nalA), nalB, readFile(nalB), options);
    // The diversions' names, where the list can be read (a name is only a help here).
    std::map<int, std::string> names;
    if (fs::exists(b + "/FLOWAC.DPL")) {
        // A list that cannot be read does not stop the comparison. Names stored before the failing
        // line are still used, and the other diversions stay without one.
        try {
            platform::InputFile dpl = platform::InputFile::open(b + "/FLOWAC.DPL");
            std::string_view line;
            while (dpl.next(line)) {
                if (line.find_first_not_of(' ') == std::string_view::npos) continue;
                const auto d = DiversionRecord::from(records::Record::read(DiversionRecord::layout, line));
                std::string n = d.divName;
                while (!n.empty() && n.back() == ' ') n.pop_back();
                // A name of blanks only is empty by now and the search finds nothing; std::min
                // then gives 0, where the raw result would make substr throw.
                names[d.divNumber] = n.substr(std::min(n.size(), n.find_first_not_of(' ')));
            }
        } catch (const std::exception&) {
        }
    }
    for (ValueDifference& v : c.values)
        if (v.kind == "diversion" && names.count(v.id)) v.name = names[v.id];
    // The report streams: FLOWAC.RPT and FLOWAC.Rnn of either folder.
    std::set<std::string> streams;
    // Names from both folders go into one set, so a stream in either is seen, one in both is
    // handled once, and the messages follow the order of the names.
    for (const std::string& dir : {a, b}) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n == "FLOWAC.RPT" ||
                (n.size() > 8 && n.compare(0, 8, "FLOWAC.R") == 0 && n.find_first_not_of("0123456789", 8) == std::string::npos))
                streams.insert(n);
        }
    }
    for (const std::string& n : streams) {
        const bool inA = fs::exists(a + "/" + n), inB = fs::exists(b + "/" + n);
        if (!inA || !inB) {
            c.other.push_back({n + ": only in " + (inA ? a : b)});
            continue;
        }
        compareReports(a + "/" + n, readFile(a + "/" + n), b + "/" + n, readFile(b + "/" + n), c);
    }
    return c;
}

std::string textReport(const Comparison& c) {
    std::string out;
    for (const ValueDifference& v : c.values) {
        std::string who = v.kind + " " + std::to_string(v.id);
        // A reach record is identified by its gauge, so reach 10 appears as "reach 10 (gauge
        // 13210050)". Without a known reach number the line falls back to "reach" and the
        // identifier.
        if (v.kind == "reach" && v.reach) who = "reach " + std::to_string(v.reach) + " (gauge " + std::to_string(v.id) + ")";
        if (!v.name.empty()) who += " " + tools::visible(v.name);
        out += who + " " + v.value + ": differs on " + std::to_string(v.days) + " day" + (v.days == 1 ? "" : "s") +
               " from " + tools::isoDateAndKey(v.firstDay) + "; largest " + tools::fixed(v.largest, v.unit == "days" ? 0 : 1) + " " + v.unit +
               " on " + tools::isoDateAndKey(v.largestDay) + " (" + v.a + " against " + v.b + ")\n";
    }
    for (const OtherDifference& o : c.other) out += tools::visible(o.what) + "\n";
    return out;
}

std::string csvReport(const Comparison& c) {
    std::string out = "kind,id,reach,name,value,unit,first_day,largest_difference,largest_day,a,b,days\n";
    auto quoted = [](std::string t) {  // one line a row: a line end inside as " | "
        // The replacement contains no line end, so each pass removes one and the loop finishes.
        for (std::size_t at; (at = t.find('\n')) != std::string::npos;) t.replace(at, 1, " | ");
        return tools::csvField(t);
    };
    for (const ValueDifference& v : c.values)
        out += v.kind + "," + std::to_string(v.id) + "," + (v.reach ? std::to_string(v.reach) : "") + "," +
               quoted(v.name) + "," + v.value + "," +
               v.unit + "," + tools::isoDate(v.firstDay) + "," + tools::fixed(v.largest, v.unit == "days" ? 0 : 1) + "," +
               tools::isoDate(v.largestDay) + "," + v.a + "," + v.b + "," + std::to_string(v.days) + "\n";
    // The message stands in the value column, the fifth, and the commas around it fill the row up
    // to the header's twelve columns.
    for (const OtherDifference& o : c.other) out += "other,,,," + quoted(o.what) + ",,,,,,,\n";
    return out;
}

}  // namespace diff
