/*
 * Turns the text of a daily file into a list of records, a list of days and a lookup by number and
 * date, then warns of what looks wrong in and across the three files. Construction does the whole
 * reading: a first pass measures the lines, a second decodes the records, and both fill members
 * that the lookups and the warnings later read without changing them. Lines count from 1, so a
 * lookup can answer 0 for none. Days stay in file order, not sorted, and the searches go by that
 * order.
 */
#include "DailyIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "network/State.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "platform/Files.h"
#include "records/Problems.h"
#include "records/Read.h"

namespace check {

// A day number at or past the year's length rolls over to day 1 of the next year: 1999365 gives
// 2000001, while 2000365 gives 2000366 because 2000 is a leap year.
int nextDay(int date) {
    const int year = date / 1000, doy = date % 1000;
    return doy >= (network::isLeapYear(year) ? 366 : 365) ? (year + 1) * 1000 + 1 : date + 1;
}

namespace {

using formats::flow::DiversionDayRecord;
using formats::flow::FlowRecord;
using formats::flow::ReservoirDayRecord;

// The number, date key and (first) value of a record of each daily file.
DailyRecord indexed(const FlowRecord& r) { return {0, r.gauge, r.dateKey(), r.flow}; }
// The line is left 0 because the record does not carry it; index() sets it from the reader's
// position.
DailyRecord indexed(const DiversionDayRecord& r) { return {0, r.divNumber, r.dateKey, r.diversion}; }
DailyRecord indexed(const ReservoirDayRecord& r) { return {0, r.resStationNo, r.dateKey, r.content}; }

}  // namespace

// The reading waits for the body, when the members have their initial values, since index() uses
// name and adds to the counters. `what` is kept as a bare pointer, so the caller's text must
// outlive the object.
DailyIndex::DailyIndex(std::string n, const std::string& text, flowacct::input::DailyFile file, const char* w)
    : name(std::move(n)), what(w) {
    switch (file) {
        case flowacct::input::DailyFile::flows: index<FlowRecord>(text); break;
        case flowacct::input::DailyFile::diversions: index<DiversionDayRecord>(text); break;
        case flowacct::input::DailyFile::reservoirs: index<ReservoirDayRecord>(text); break;
    }
}

template <class Rec>
void DailyIndex::index(const std::string& text) {
    layoutLength = Rec::read.lastColumn();
    {  // the lines as the program's reader takes them
        platform::InputFile f = platform::InputFile::fromText(name, text);
        std::string_view line;
        while (f.next(line)) {
            lastLength = static_cast<int>(line.size());
            // An empty line does not count as short, though it has already set lastLength to 0.
            if (lastLength >= layoutLength || lastLength == 0) continue;
            if (shortLineCount++ == 0) shortFields = flowacct::input::fieldsBeyond(Rec::read, formats::namesOf<Rec>, lastLength);
            if (shortLines.size() < 2) shortLines.emplace_back(f.lineNo(), lastLength);
            else shortLines.back() = {f.lineNo(), lastLength};  // the first and the last
        }
        lines = f.lineNo();
    }
    // The first reader has been run to its end, so the records need a fresh one over the same
    // text.
    platform::InputFile f = platform::InputFile::fromText(name, text);
    records::CollectingSink unreadable;  // the run stops there; its reader says why
    records::Record room;
    Rec rec;
    // An unreadable record ends the loop before it is stored, so the index holds just the readable
    // records ahead of it.
    while (flowacct::input::readRecordOf(f, rec, room, unreadable) && unreadable.errorCount() == 0) {
        DailyRecord d = indexed(rec);
        // The test below must run before d is stored, while records.back() is still the previous
        // record. Numbers 1, 2, 3 and then 1 again under one date make two groups.
        d.line = f.lineNo();
        // A day starts with a new date, or with a number again at or below the last (a day repeated).
        if (groups.empty() || groups.back().date != d.date || d.number <= records.back().number)
            groups.push_back({d.date, d.line});
        // emplace keeps the line already there, so a number repeated on the same date is found at
        // its first line.
        byKey_.emplace(key(d.number, d.date), d.line);
        records.push_back(d);
    }
}

const DailyRecord* DailyIndex::at(int line) const {
    if (line < 1 || line > static_cast<int>(records.size())) return nullptr;
    return &records[static_cast<std::size_t>(line - 1)];
}

int DailyIndex::groupAt(int line) const {
    int g = -1;
    for (std::size_t k = 0; k < groups.size() && groups[k].line <= line; ++k) g = static_cast<int>(k);
    return g;
}

bool DailyIndex::hasDate(int date) const { return lineOfDate(date) > 0; }

// Both ends are excluded, and they are the first and last groups of the file, not its smallest and
// largest dates.
bool DailyIndex::spans(int date) const {
    return !groups.empty() && date > groups.front().date && date < groups.back().date;
}

int DailyIndex::firstGroupAfter(int date) const {
    for (const DayGroup& g : groups)
        if (g.date > date) return g.line;
    return 0;
}

// Only groups before `group` are searched, so passing a group's own index finds an earlier repeat
// of its date and not the group itself.
int DailyIndex::earlierGroupOf(int date, int group) const {
    for (int k = 0; k < group && k < static_cast<int>(groups.size()); ++k)
        if (groups[static_cast<std::size_t>(k)].date == date) return groups[static_cast<std::size_t>(k)].line;
    return 0;
}

int DailyIndex::lineOfDate(int date) const {
    for (const DayGroup& g : groups)
        if (g.date == date) return g.line;
    return 0;
}

int DailyIndex::lineOf(int number, int date) const {
    auto it = byKey_.find(key(number, date));
    return it == byKey_.end() ? 0 : it->second;
}

DailyFiles::DailyFiles(const Files& files)
    : hsf_("FLOWAC.HSF", files.at("FLOWAC.HSF").value_or(""), flowacct::input::DailyFile::flows, "flow"),
      hsd_("FLOWAC.HSD", files.at("FLOWAC.HSD").value_or(""), flowacct::input::DailyFile::diversions, "diversion"),
      hsr_("FLOWAC.HSR", files.at("FLOWAC.HSR").value_or(""), flowacct::input::DailyFile::reservoirs, "content") {}

// A name other than the two tested gets the flow index.
const DailyIndex& DailyFiles::of(const std::string& name) const {
    if (name == "FLOWAC.HSD") return hsd_;
    if (name == "FLOWAC.HSR") return hsr_;
    return hsf_;
}

namespace {

std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

void DailyFiles::warnings(double jump, std::vector<Finding>& out) const {
    // A gap in the flow file's days that the other two files share: the run takes the day after
    // the gap for the next day.
    for (std::size_t k = 1; k < hsf_.groups.size(); ++k) {
        const DayGroup& a = hsf_.groups[k - 1];
        const DayGroup& b = hsf_.groups[k];
        if (b.date <= a.date || b.date == nextDay(a.date)) continue;
        int missing = 0, first = nextDay(a.date), last = first;
        bool elsewhere = false;
        // From 1999363 to 2000002 the walk visits 1999364, 1999365 and 2000001, so missing is 3
        // and last is 2000001. The counter n bounds the walk at 400 steps.
        for (int d = first, n = 0; d < b.date && n < 400; d = nextDay(d), ++n) {
            ++missing;
            last = d;
            elsewhere = elsewhere || hsd_.hasDate(d) || hsr_.hasDate(d);
        }
        // A single one of these days in another file drops the finding. missing is 0 when the
        // later date is not in the calendar, as 1999366 after 1999365: the next day, 2000001, is
        // already beyond it.
        if (elsewhere || missing == 0) continue;
        const std::string days = missing == 1 ? "day " + dated(first)
                                              : "days " + dated(first) + " to " + dated(last);
        out.push_back(warningAt("FLOWAC.HSF", b.line,
                                days + (missing == 1 ? " is" : " are") +
                                    " missing from all three daily files: the run accounts day " +
                                    dated(b.date) + " as the day after " + dated(a.date)));
    }
    for (const DailyIndex* x : {&hsf_, &hsd_, &hsr_}) {
        // Lines shorter than the record: their missing columns read as blanks (one finding a file).
        if (x->shortLineCount == 1) {
            const auto [line, length] = x->shortLines.front();
            out.push_back(warningAt(x->name, line,
                                    std::string(line == x->lines ? "the last line is " : "the line is ") +
                                        std::to_string(length) + " columns, its record " + std::to_string(x->layoutLength) +
                                        ": " + (x->shortFields.empty() ? "the columns missing" : x->shortFields) +
                                        " read as blanks (a line cut short?)",
                                    length + 1, x->layoutLength));
        } else if (x->shortLineCount > 1) {
            const auto [line, length] = x->shortLines.front();
            out.push_back(warningAt(x->name, line,
                                    std::to_string(x->shortLineCount) + " lines are shorter than the record's " +
                                        std::to_string(x->layoutLength) + " columns, from here to line " +
                                        std::to_string(x->shortLines.back().first) + ": their missing columns read as blanks (here " +
                                        std::to_string(length) + " columns: " +
                                        (x->shortFields.empty() ? "the columns missing" : x->shortFields) + ")",
                                    length + 1, x->layoutLength));
        }
        // A value out of line with the days on both sides of it, the same way: typed ten times
        // too large or too small, most likely (a flood rises over days, a typing slip does not).
        std::map<int, std::vector<const DailyRecord*>> byNumber;
        for (const DailyRecord& r : x->records) {
            if (r.value < 0)
                out.push_back(warningAt(x->name, r.line,
                                        "negative " + std::string(x->what) + " " + shown(r.value) + " of " +
                                            std::to_string(r.number) + " on " + dated(r.date) +
                                            ": the run accounts it as it stands"));
            // Values left out here do not serve as neighbours either: the comparison below runs
            // over the kept ones. The pointers hold because records does not change meanwhile.
            if (r.value > 0 && r.value < 9000000) byNumber[r.number].push_back(&r);
        }
        // The tests on size and difference keep small values quiet: with a jump of 5, 50 and 500
        // pass (500 is over 250), but 1 and 9 do not, as they differ by less than 10.
        auto beyond = [&](double a, double b) {
            const double lo = std::min(a, b), hi = std::max(a, b);
            return lo >= 1 && hi - lo >= 10 && hi > jump * lo;
        };
        for (const auto& [number, days] : byNumber)
            for (std::size_t k = 1; k < days.size(); ++k) {
                const DailyRecord& p = *days[k - 1];
                const DailyRecord& r = *days[k];
                if (p.date >= r.date || !beyond(p.value, r.value)) continue;
                // The last value has nothing after it to compare with, just as the first, skipped
                // by starting at 1, has nothing before it.
                if (k + 1 == days.size()) continue;
                const DailyRecord& n = *days[k + 1];
                // Both neighbours must lie on the same side: with a jump of 5, 50, 500, 52 is
                // reported, while the steady rise 50, 500, 5000 is not.
                if (!beyond(r.value, n.value) || (r.value > p.value) != (r.value > n.value)) continue;
                out.push_back(warningAt(x->name, r.line,
                                        std::string(x->what) + " of " + std::to_string(number) + " is " +
                                            shown(r.value) + " on " + dated(r.date) + ", " +
                                            shown(p.value) + " the day before and " + shown(n.value) + " the day after: more than " + shown(jump) +
                                            " times either (a value mistyped?); the run uses it as it stands"));
            }
    }
}

}  // namespace check
