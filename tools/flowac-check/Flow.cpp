// The check of a flow-accounting directory: the program's start-up run in memory once for each
// way the answers can choose the season totals, its day loop once, and the checker's own look
// at the daily and carried-over files.
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <map>
#include <set>

#include "Check.h"
#include "DailyIndex.h"
#include "Dates.h"
#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Driver.h"
#include "flowacct/driver/RunSummary.h"
#include "flowacct/driver/StartUp.h"
#include "flowacct/engine/AllocationReport.h"
#include "flowacct/output/AllocationLines.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Read.h"

namespace check {

namespace {

using network::State;

// What the answers decide: which season totals are read from the season files.
struct Choice {
    bool canal, system;
    const char* answers;  // the console lines that make the choice
    const char* shown;    // the answers as the operator types them
};
constexpr Choice choices[] = {{false, false, "N\n", "N"},
                              {true, true, "Y\nY\nY\n", "Y,Y,Y"},
                              {true, false, "Y\nY\nN\n", "Y,Y,N"},
                              {false, true, "Y\nN\nY\n", "Y,N,Y"}};

// The answers note of a finding met under some of the choices only (bit c: choices[c]).
std::string whenNote(unsigned mask) {
    if (mask == 0xF) return "";
    if (mask == 0x9) return "only when the diversion totals are carried over: answers N, or Y,N,...";
    if (mask == 0x5) return "only when the reservoir system totals are carried over: answers N, or Y,...,N";
    if (mask == 0x1) return "only with the answer N";
    std::string out = "only with the answers ";
    bool first = true;
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c)) {
            out += first ? "" : " or ";
            out += choices[c].shown;
            first = false;
        }
    return out;
}

// One run of the program's steps in memory.
struct Outcome {
    std::unique_ptr<State> state;
    bool stopped = false;
    std::vector<Finding> stop;  // the stop, as findings (one, or none for a stop without a message)
    std::vector<Finding> repairs;  // the daily values the readers repaired
    std::vector<int> keysNotFound;  // the key diversions not in the list, in the run's order
    std::vector<platform::Console::Answer> answers;  // the console's answers, as the run read them
    std::vector<flowacct::Overdrawn> overdrawn;  // the storage accounts the day loop overdrew
    unsigned choice = 0xF;  // the answers it ran under (bit c: choices[c]; all: the answers given)
};

// The measured days' storage accounts, as the run writes them to the results file.
class Overdrawing final : public flowacct::PeriodObserver {
public:
    explicit Overdrawing(std::vector<flowacct::Overdrawn>& into) : into_(into) {}
    void dayEnded(State& s, bool) override {
        if (s.day <= s.measuredDays) flowacct::noteOverdrawn(s, into_);
    }

private:
    std::vector<flowacct::Overdrawn>& into_;
};

flowacct::InputFiles inputFiles(const Files& files) {
    return flowacct::InputFiles::opened([&](std::string_view name) {
        const auto& t = files.at(std::string(name));
        return platform::InputFile::fromText(std::string(name), t ? *t : std::string());
    });
}

// The last line of a message (a stop's message may say on a line before it where it is).
std::string lastLine(const std::string& message) {
    const std::vector<std::string> lines = splitLines(message);
    return lines.empty() ? "" : lines.back();
}

bool isFlowInput(const std::string& file) {
    return std::find(flowInputs.begin(), flowInputs.end(), file) != flowInputs.end();
}

int lineOf(const flowacct::InputFiles& f, const std::string& name) {
    const platform::InputFile* all[] = {&f.ind, &f.dpl, &f.flosys, &f.flocan, &f.rts, &f.hsf,
                                        &f.hsd, &f.hsr, &f.ald, &f.alr, &f.alm};
    for (const platform::InputFile* x : all)
        if (x->name() == name) return x->lineNo();
    return 0;
}

std::string quoted(const std::string& message) { return "the run stops: \"" + trim(message) + "\""; }

// A finding that a day is missing from a file: its problem's kind, with the day as the date
// expected there (a day missing from the flow file puts the other two files out of step, and is
// found in each of them).
Finding missingDay(Finding f, int day) {
    f.problem.kind = records::Problem::Kind::missingRecord;
    f.problem.dateExpected = day;
    return f;
}

// A stop of the daily readers on a record dated otherwise than the day: the fault put in the file
// that holds it (a day missing from the flow file is the flow file's fault, not the diversions').
Finding wrongDate(const records::Problem& p, const DailyFiles& daily) {
    const std::string& file = p.file;
    const int line = p.line;
    const int expected = p.dateExpected;
    const std::string message = lastLine(p.message);
    const DailyIndex& x = daily.of(file);
    const DailyIndex& flows = daily.of("FLOWAC.HSF");
    const DailyRecord* rec = x.at(line);
    if (!rec) return errorAt(file, line, quoted(message));
    const int found = rec->date;
    const int group = x.groupAt(line);
    if (found < expected) {
        const int after = flows.firstGroupAfter(found);
        if (file != "FLOWAC.HSF" && !flows.hasDate(found) && flows.spans(found) && after > 0) {
            Finding f = errorAt("FLOWAC.HSF", after, "day " + dated(found) + " is missing (" + file +
                                                        " has it at line " + std::to_string(line) + "); " + quoted(message));
            f.problem.found = std::to_string(flows.groups[static_cast<std::size_t>(flows.groupAt(after))].date);
            f.problem.expected = std::to_string(found);
            return missingDay(f, found);
        }
        const int earlier = x.earlierGroupOf(found, group);
        if (earlier > 0)
            return errorAt(file, line, "day " + dated(found) + " appears twice: lines " + std::to_string(earlier) +
                                           " and " + std::to_string(x.groups[static_cast<std::size_t>(group)].line) + "; " +
                                           quoted(message));
        if (group > 0) {
            const DayGroup& before = x.groups[static_cast<std::size_t>(group - 1)];
            return errorAt(file, line, "day " + dated(found) + " comes after day " + dated(before.date) +
                                           " (line " + std::to_string(before.line) + "): the days are out of order; " +
                                           quoted(message));
        }
    } else if (found > expected && file != "FLOWAC.HSF" && !x.hasDate(expected) && flows.hasDate(expected)) {
        Finding f = errorAt(file, line, "day " + dated(expected) + " is missing (FLOWAC.HSF has it at line " +
                                            std::to_string(flows.lineOfDate(expected)) + "); " + quoted(message));
        f.problem.found = std::to_string(found);
        f.problem.expected = std::to_string(expected);
        return missingDay(f, expected);
    }
    Finding f = errorAt(file, line, "the record is dated " + dated(found) + ", the day is " +
                                        dated(expected) + "; " + quoted(message));
    f.problem.found = std::to_string(found);
    f.problem.expected = std::to_string(expected);
    return f;
}

// A right's priority date as ISO with the date as FLOWAC.RTS holds it beside.
std::string rightDated(int date) {
    const std::string iso = priorityDate(date);
    return iso == std::to_string(date) ? iso : iso + " (" + std::to_string(date) + ")";
}

// A right dated before the right above it, found by the allocation or the decree steps: both
// rights and their lines (a right is one line of FLOWAC.RTS).
Finding outOfOrder(const State& s, const records::Problem& right) {
    const std::string stop = quoted(lastLine(right.message));
    for (int i = 1; i < std::min(s.control.rightCount, s.profile->rights); ++i)
        if (s.rightDate(i) == right.dateExpected && s.rightDate(i + 1) == right.dateFound) {
            Finding f = errorAt(right.file, i + 1,
                                "right " + std::to_string(i + 1) + " (" + rightDated(right.dateFound) + ", line " +
                                    std::to_string(i + 1) + ") is dated before right " + std::to_string(i) + " (" +
                                    rightDated(right.dateExpected) + ", line " + std::to_string(i) + "); " + stop,
                                layouts::rightYear.first, layouts::rightDay.last);
            f.problem.found = std::to_string(right.dateFound);
            f.problem.expected = std::to_string(right.dateExpected) + " or later";
            return f;
        }
    return errorAt(right.file, 0, stop);
}

// A problem of a reader as a finding in the file that holds the fault, placed by its kind.
Finding readerFinding(const records::Problem& p, const State& s, const DailyFiles& daily) {
    using Kind = records::Problem::Kind;
    if (p.kind == Kind::unreadableField && p.firstColumn > 0)
        return unreadable(p.file, p.line, p.firstColumn, p.lastColumn, p.found, p.expected);
    // The last line of the message is the stop; a line before it (a missing value) says where.
    const std::vector<std::string> lines = splitLines(p.message);
    const std::string last = lines.empty() ? "" : lines.back();
    if (p.kind == Kind::wrongDate) return wrongDate(p, daily);
    if (p.kind == Kind::wrongCarriedDate) {
        Finding r = errorAt(p.file, p.line, "the record is dated " + dated(p.dateFound) +
                                                ", day 4 of this period is " + dated(s.dateKey(4)) + "; " +
                                                quoted(last),
                            layouts::carriedDate.first, layouts::carriedDate.last);
        r.problem.found = std::to_string(p.dateFound);
        r.problem.expected = std::to_string(s.dateKey(4));
        return r;
    }
    if (p.kind == Kind::missingRecord)  // on the first day: no earlier day to repeat
        return errorAt(p.file, p.line, "missing on the first day, with no earlier day to repeat; " +
                                           quoted(lines.size() > 1 ? trim(lines[lines.size() - 2]) + " " + last : last));
    Finding f = errorAt(p.file, p.line, quoted(last), p.firstColumn, p.lastColumn);
    f.problem.found = p.found;
    f.problem.expected = p.expected;
    return f;
}

// A stop of the driver's own checks, in the file its problem names (at the line that file's
// reader had reached, when the problem is about the file as a whole); a stop on a file that is
// not an input (a report stream's file already there) is the control file's, which names it.
Finding driverStop(const records::Problem& p, const flowacct::InputFiles& f) {
    const std::string stop = quoted(lastLine(p.message));
    if (!isFlowInput(p.file)) return errorAt("FLOWAC.IND", 0, stop);
    return errorAt(p.file, p.line > 0 ? p.line : lineOf(f, p.file), stop);
}

// A repair the daily readers made, as a warning at the record it is about.
Finding repairWarning(const records::Problem& p) {
    using Quantity = records::Problem::Quantity;
    if (p.kind == records::Problem::Kind::missingRecord)
        return warningAt(p.file, p.line, std::to_string(p.key) + " is missing on " + dated(p.dateFound) +
                                             ": the previous day's value will be used");
    if (p.kind == records::Problem::Kind::valueOutOfRange) {
        const char* what = p.quantity == Quantity::content         ? "content"
                           : p.quantity == Quantity::precipitation ? "precipitation"
                           : p.quantity == Quantity::evaporation   ? "evaporation"
                           : p.quantity == Quantity::diversion     ? "diversion"
                                                                   : "flow";
        return warningAt(p.file, p.line,
                         std::string(what) + " of " + std::to_string(p.key) + " on " + dated(p.dateFound) +
                             " is " + std::to_string(p.high) + " or more: " +
                             (p.repair == records::Problem::Repair::zero ? "zero will be used"
                                                                         : "the previous day's value will be used"));
    }
    return warningAt(p.file, p.line, trim(p.message));
}

// The program's steps on the files: the start-up only, or the whole run.
// The daily files' index is made beside the runs; only a stop waits for it.
using Daily = std::shared_future<DailyFiles>;

// A day the flow file begins after the period's last measured day: the file ends before its
// last gauges, so the run does not account it (with projected days, the projection starts
// there). Said with the gauges it lacks, in the order the run reads them.
void incompleteLastDay(const State& s, const DailyIndex& flows, std::vector<Finding>& out) {
    if (s.measuredDays < 1 || s.measuredDays >= network::cap::days) return;
    const int last = s.dateKey(s.measuredDays);
    const int line = flows.firstGroupAfter(last);
    if (line <= 0) return;
    const int g = flows.groupAt(line);
    if (g < 0) return;
    const int date = flows.groups[static_cast<std::size_t>(g)].date;
    std::set<int> held;
    for (const DailyRecord& r : flows.records)
        if (r.date == date) held.insert(r.number);
    std::string lacking;
    int n = 0;
    for (int k = 1; k <= s.control.flowStationCount; ++k) {
        const int gauge = s.flowStationNo(s.gaugedReach(k));
        if (held.count(gauge)) continue;
        lacking += (n++ ? ", " : "") + std::to_string(gauge);
    }
    if (n == 0) return;
    out.push_back(warningAt(flows.name, line,
                            "the last day, " + dated(date) + ", lacks the reading" +
                                (n > 1 ? "s of gauges " : " of gauge ") + lacking +
                                ": it is not a complete day and the run does not account it (the period ends on " +
                                tools::isoDate(last) + "; projected days start after that)"));
}

Outcome runSteps(const network::Profile& profile, const Files& files, const std::string& answers, bool whole,
                 const Daily& daily) {
    Outcome o;
    o.state = std::make_unique<State>(profile);
    State& s = *o.state;
    flowacct::InputFiles in = inputFiles(files);
    flowacct::ReportStreams streams;
    platform::Console console(answers);
    s.reportStream = 2;
    records::CollectingSink sink;  // the readers go on past what they find wrong
    try {
        if (whole) {
            Overdrawing days(o.overdrawn);
            flowacct::runInMemory(s, in, streams, console, sink, days);
        } else {
            flowacct::startUp(s, in, streams, console, sink);
        }
    } catch (const platform::Stop& stop) {
        o.stopped = stop.status != 0;
        if (o.stopped && stop.problem && !stop.problem->message.empty())
            o.stop.push_back(driverStop(*stop.problem, in));
        else if (o.stopped && stop.problem && stop.problem->kind == records::Problem::Kind::fileEndsEarly)
            o.stop.push_back(errorAt(stop.problem->file, stop.problem->line,
                                     "the file ends within group 1 (the run control record); the run stops without a message"));
    } catch (const flowacct::engine::OutOfOrderRight& right) {
        o.stopped = true;
        o.stop.push_back(outOfOrder(s, flowacct::output::outOfOrderProblem(right)));
    }
    o.answers = console.answers();
    // Every problem the readers found; a run of daily records out of step counts once, at its
    // first record (the records after it are out of step only because of it).
    std::map<std::string, std::pair<std::size_t, int>> outOfStep;  // file: its finding, the records after it
    // A carried-over file of another day: one finding for its records of one date.
    struct OtherDay {
        std::size_t finding;
        int count, lastLine;
    };
    std::map<std::pair<std::string, int>, OtherDay> otherDay;  // (file, date found)
    for (const records::Problem& p : sink.problems()) {
        if (p.severity == records::Problem::Severity::Warning) {
            if (p.kind == records::Problem::Kind::keyNotFound)
                o.keysNotFound.push_back(p.key);
            else if (p.kind == records::Problem::Kind::shortLine)
                continue;  // the daily index says these, a finding a file
            else
                o.repairs.push_back(repairWarning(p));
            continue;
        }
        o.stopped = true;
        if (p.kind == records::Problem::Kind::wrongDate) {
            auto [it, first] = outOfStep.try_emplace(p.file, o.stop.size(), 0);
            if (!first) {
                ++it->second.second;
                continue;
            }
        }
        if (p.kind == records::Problem::Kind::wrongCarriedDate) {
            auto [it, first] = otherDay.try_emplace({p.file, p.dateFound}, OtherDay{o.stop.size(), 0, p.line});
            ++it->second.count;
            it->second.lastLine = p.line;
            if (!first) continue;
        }
        o.stop.push_back(readerFinding(p, s, daily.get()));
    }
    for (const auto& [fileDate, d] : otherDay) {
        if (d.count < 2) continue;
        const auto& text = files.at(fileDate.first);
        int records = 0;
        for (const std::string& l : splitLines(text ? *text : std::string())) records += !trim(l).empty();
        Finding& f = o.stop[d.finding];
        const std::string stop = f.problem.message.substr(f.problem.message.find("; the run stops"));
        f.problem.message = (d.count == records ? "all " + std::to_string(d.count) + " records are dated "
                                                : std::to_string(d.count) + " records, lines " + std::to_string(f.problem.line) +
                                                      " to " + std::to_string(d.lastLine) + ", are dated ") +
                            dated(fileDate.second) + ", day 4 of this period is " + dated(s.dateKey(4)) +
                            (d.count == records ? ": the file is of another day" : "") + stop;
        f.problem.count = d.count;
    }
    for (const auto& [file, at] : outOfStep)
        if (at.second > 0)
            o.stop[at.first].problem.message += " (and " + std::to_string(at.second) +
                                                (at.second == 1 ? " record" : " records") + " out of step after it)";
    // A day missing from the flow file puts the other two files out of step: one finding for it.
    std::set<std::pair<std::string, int>> missingDays;
    std::erase_if(o.stop, [&](const Finding& f) {
        if (f.problem.kind != records::Problem::Kind::missingRecord) return false;
        return !missingDays.insert({f.problem.file, f.problem.dateExpected}).second;
    });
    return o;
}

// The key diversions the run did not find in the list.
void keyWarnings(const std::vector<int>& notFound, std::vector<Finding>& out) {
    std::string keys;
    int keyCount = 0;
    std::set<int> seen;
    for (int number : notFound) {
        if (!seen.insert(number).second) continue;  // a number may hold two key places
        keys += (keys.empty() ? "" : ", ") + std::to_string(number);
        ++keyCount;
    }
    if (keyCount > 0)
        out.push_back(warningAt("FLOWAC.DPL", 0, (keyCount == 1 ? "key diversion " : "key diversions ") + keys +
                                                     (keyCount == 1 ? " is" : " are") +
                                                     " not in the list: the run counts their values as 0"));
}

// Rights whose diversion is not in the list (credit rights among them).
void rightWarnings(const State& s, std::vector<Finding>& out) {
    std::set<int> credit;
    for (int c = 1; c <= 8; ++c)
        if (s.creditRight(c) > 0) credit.insert(s.creditRight(c));
    const int rights = std::min(s.control.rightCount, s.profile->rights);
    for (int i = 1; i <= rights; ++i)
        if (s.rightDivNo(i) > 0 && s.rightDiv(i) == 0)
            out.push_back(warningAt("FLOWAC.RTS", i,
                                    std::string(credit.count(i) ? "credit right " : "right ") + std::to_string(i) +
                                        ": diversion " + std::to_string(s.rightDivNo(i)) +
                                        " is not in FLOWAC.DPL: the right takes no part in the accounting",
                                    layouts::rightDiversion.first, layouts::rightDiversion.last));
}

// The carried-over diversion totals matched to the list as the reader matches them: a record
// not matched waits for a later diversion, and every diversion passed over gets 0.
void carriedOrder(const State& s, const std::string& text, std::vector<Finding>& out, const std::string& when) {
    using formats::flow::CarriedDiversionRecord;
    platform::InputFile ald = platform::InputFile::fromText("FLOWAC.ALD", text);
    records::Record r;
    int k = 1;
    const int n = std::min(s.control.diversionCount, s.profile->diversions);
    while (k <= n) {
        int number = 0;
        try {
            if (!ald.read(CarriedDiversionRecord::read, r)) return;
            number = CarriedDiversionRecord::from(r).divNumber;
        } catch (const records::ReadError&) {
            return;
        }
        int at = 0;
        for (int j = k; j <= n && !at; ++j)
            if (s.divNumber(j) == number) at = j;
        if (at == 0) {
            bool inList = false;
            for (int j = 1; j <= n; ++j) inList = inList || s.divNumber(j) == number;
            Finding f = warningAt("FLOWAC.ALD", ald.lineNo(),
                                  "diversion " + std::to_string(number) +
                                      (inList ? " is out of the list's order" : " is not in FLOWAC.DPL") +
                                      ": diversions " + std::to_string(s.divNumber(k)) + " to " +
                                      std::to_string(s.divNumber(n)) + " get carried-over totals of 0",
                                  layouts::carriedNumber.first, layouts::carriedNumber.last);
            f.when = when;
            out.push_back(f);
            return;
        }
        k = at + 1;
    }
}

// FLOWAC.ALR is taken record by record for the reservoirs in their order, whatever number a
// record holds.
void reservoirOrder(const State& s, const std::string& text, std::vector<Finding>& out, const std::string& when) {
    using formats::flow::ReservoirRecord;
    platform::InputFile alr = platform::InputFile::fromText("FLOWAC.ALR", text);
    records::Record r;
    const int n = std::min(s.control.reservoirCount, network::cap::reservoirs);
    for (int k = 1; k <= n; ++k) {
        int number = 0;
        try {
            if (!alr.read(ReservoirRecord::carried, r)) return;
            number = ReservoirRecord::carriedFrom(r).number;
        } catch (const records::ReadError&) {
            return;
        }
        if (number == s.resStationNo(k)) continue;
        Finding f = warningAt("FLOWAC.ALR", k,
                              "the record of reservoir " + std::to_string(number) + " is read for reservoir " +
                                  std::to_string(s.resStationNo(k)) + " (the records are taken in the reservoirs' order)",
                              layouts::carriedNumber.first, layouts::carriedNumber.last);
        f.when = when;
        out.push_back(f);
    }
}

// The storage accounts the run overdraws (a negative storage remaining in its results file), each
// at its diversion's record of the first such day.
void overdrawnWarnings(const State& s, const std::vector<flowacct::Overdrawn>& overdrawn, const DailyIndex& diversions,
                       const std::string& when, std::vector<Finding>& out) {
    for (const flowacct::Overdrawn& o : overdrawn) {
        const int number = s.divNumber(o.diversion);
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.1f", static_cast<double>(o.last));
        Finding f = warningAt(diversions.name, diversions.lineOf(number, o.firstDate),
                              "the storage account of " + trim(s.divName(o.diversion)) + " (" + std::to_string(number) +
                                  ") is overdrawn: its storage remaining is below 0 from " + dated(o.firstDate) + ", on " +
                                  std::to_string(o.days) + (o.days == 1 ? " day" : " days") + ", " + amount + " AF on " +
                                  dated(o.lastDate) + "; the results file will hold the negative figures");
        f.when = when;
        out.push_back(f);
    }
}

// How the run takes each Y/N answer of the given answers, and which files that reads: a note for
// an upper-case Y or N, a warning for anything else (only an upper-case Y is yes).
void answerFindings(const std::vector<platform::Console::Answer>& answers, const std::string& file,
                    std::vector<Finding>& out) {
    struct Question {
        const char* asks;  // words of its prompt
        const char* yes;
        const char* no;
    };
    constexpr Question questions[] = {
        {"TO READ NEW VALUES", "the next two answers choose the season files to read",
         "the totals come from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM"},
        {"NEW DIVERSION STORAGE TOTALS", "the diversion totals come from FLOCAN.IND",
         "the diversion totals come from FLOWAC.ALD and FLOWAC.ALR"},
        {"NEW RESERVOIR SYSTEM TOTALS", "the reservoir system totals come from FLOSYS.IND",
         "the reservoir system totals come from FLOWAC.ALM"}};
    int lines = 0;
    for (const platform::Console::Answer& a : answers) lines = std::max(lines, a.line);
    for (const platform::Console::Answer& a : answers)
        for (const Question& q : questions) {
            if (a.question.find(q.asks) == std::string::npos) continue;
            const char c = a.text.empty() ? '\0' : a.text[0];
            if (a.line == 0)
                out.push_back(warningAt(file, lines + 1, std::string("the answers end here, before the question \"") + q.asks +
                                                             "...\": taken as no; " + q.no));
            else if (c == 'Y')
                out.push_back(noteAt(file, a.line, shownAnswer(a.text) + " is taken as yes: " + q.yes));
            else if (c == 'N')
                out.push_back(noteAt(file, a.line, shownAnswer(a.text) + " is taken as no: " + q.no));
            else
                out.push_back(warningAt(file, a.line, shownAnswer(a.text) + " is taken as no: only an upper-case Y is yes; " + q.no));
        }
}

}  // namespace

std::vector<Finding> checkFlow(const Files& given, const Options& options) {
    const network::Profile& profile = options.legacy ? network::legacyProfile : network::currentProfile;
    std::vector<Finding> out;
    Files files = given;
    unusableInputs(files, flowInputs, out);
    const Daily indexing = std::async(std::launch::async, [&files] { return DailyFiles(files); }).share();
    outputsThere(options.dir, {"FLOWAC.RPT", "FLOWAC.NAL"}, out);

    // The start-up under each choice of the answers (or the given answers), then the day loop once.
    struct Met {
        Finding finding;
        unsigned mask;
    };
    std::vector<Met> met;
    auto note = [&](const Finding& f, unsigned bit) {
        for (Met& m : met)
            if (m.finding.problem.file == f.problem.file && m.finding.problem.line == f.problem.line &&
                m.finding.problem.message == f.problem.message) {
                m.mask |= bit;
                return;
            }
        met.push_back({f, bit});
    };
    std::unique_ptr<Outcome> whole;
    if (options.answers) {
        whole = std::make_unique<Outcome>(runSteps(profile, files, *options.answers, true, indexing));
        for (const Finding& f : whole->stop) note(f, 0xF);
    } else {
        // The start-up under each of the other choices beside the whole run under the first; a
        // stop in the day loop is taken for every choice. When the first choice stops in its
        // start-up, the first choice that does not runs the day loop.
        std::vector<std::future<Outcome>> others;
        for (int c = 1; c < 4; ++c)
            others.push_back(std::async(std::launch::async, [&, c] {
                return runSteps(profile, files, choices[c].answers, false, indexing);
            }));
        Outcome o = runSteps(profile, files, choices[0].answers, true, indexing);
        const bool loopBegun = o.state->day >= 1;
        for (const Finding& f : o.stop) note(f, loopBegun ? 0xFu : 1u);
        int next = -1;
        for (int c = 1; c < 4; ++c) {
            Outcome x = others[static_cast<std::size_t>(c - 1)].get();
            for (const Finding& f : x.stop) note(f, 1u << c);
            if (!x.stopped && next < 0) next = c;
        }
        if (o.stopped && !loopBegun && next > 0) {
            whole = std::make_unique<Outcome>(runSteps(profile, files, choices[next].answers, true, indexing));
            whole->choice = 1u << next;
            if (whole->state->day >= 1)
                for (const Finding& f : whole->stop) note(f, 0xF);
        } else {
            whole = std::make_unique<Outcome>(std::move(o));
            whole->choice = 1u;
        }
    }
    const DailyFiles& daily = indexing.get();
    if (options.answers)
        answerFindings(whole->answers, options.answersFile, out);
    else
        out.push_back(noteAt("", 0,
                             "the answers choose the files of the totals: N (or Y,N,N) reads FLOWAC.ALD, FLOWAC.ALR and "
                             "FLOWAC.ALM; Y,Y,Y reads FLOCAN.IND and FLOSYS.IND; Y,Y,N reads FLOCAN.IND and FLOWAC.ALM; "
                             "Y,N,Y reads FLOWAC.ALD, FLOWAC.ALR and FLOSYS.IND; only an upper-case Y is yes "
                             "(--answers FILE checks the answers themselves)"));
    for (Met& m : met) {
        m.finding.when = whenNote(m.mask);
        out.push_back(m.finding);
    }

    // The further report streams' files must not be there either (the run looks as soon as the
    // control file names its streams; the runs in memory look at no file).
    const State& s = *whole->state;
    std::vector<std::string> streamFiles;
    for (int k = 1; k <= network::cap::reportStreams; ++k)
        if (s.reportStreams(k) > 0 && s.reportStreams(k) != 2) streamFiles.push_back(flowacct::ReportStreams::fileName(s.reportStreams(k)));
    outputsThere(options.dir, streamFiles, out);

    // Warnings: what the run repairs or reports, then the checker's own look at the files.
    keyWarnings(whole->keysNotFound, out);
    for (const Finding& f : whole->repairs) out.push_back(f);
    rightWarnings(s, out);
    overdrawnWarnings(s, whole->overdrawn, daily.of("FLOWAC.HSD"), whenNote(whole->choice), out);
    daily.warnings(options.jump, out);
    incompleteLastDay(s, daily.of("FLOWAC.HSF"), out);
    for (const std::string& n : flowInputs)
        if (auto w = lastLineEnd(n, *files.at(n))) out.push_back(*w);

    // The carried-over files, read unless the season files are chosen.
    struct Carried {
        const char* file;
        bool canal;  // read when the canal totals are carried over (else the system totals)
        const char* empty;
    };
    constexpr Carried carried[] = {{"FLOWAC.ALD", true, "FLOWAC.ALD is empty: every diversion's totals start at 0"},
                                   {"FLOWAC.ALR", true, "FLOWAC.ALR is empty: every reservoir's evaporation to date starts at 0"},
                                   {"FLOWAC.ALM", false, "FLOWAC.ALM is empty: the storage rights' stored volumes and the year-to-date totals start at 0"}};
    for (const Carried& c : carried) {
        std::string when;
        if (options.answers) {
            const bool read = c.canal ? !s.readCanalTotals : !s.readSystemTotals;
            if (!read) continue;
        } else {
            when = c.canal ? whenNote(0x9) : whenNote(0x5);
        }
        const std::string& text = *files.at(c.file);
        if (trim(text).empty() || text.find_first_not_of(" \r\n") == std::string::npos) {
            Finding f = warningAt(c.file, 0, c.empty);
            f.when = when;
            out.push_back(f);
        } else if (std::string(c.file) == "FLOWAC.ALD") {
            carriedOrder(s, text, out, when);
        } else if (std::string(c.file) == "FLOWAC.ALR") {
            reservoirOrder(s, text, out, when);
        }
    }
    sortFindings(out);
    return out;
}

}  // namespace check
