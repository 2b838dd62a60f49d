#include "flowacct/driver/Driver.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Period.h"
#include "flowacct/driver/RunSummary.h"
#include "flowacct/driver/StartUp.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/input/InputError.h"
#include "flowacct/output/AllocationLines.h"
#include "flowacct/output/DailyReport.h"
#include "flowacct/output/Results.h"
#include "platform/Files.h"
#include "platform/RunDate.h"
#include "platform/Stop.h"
#include "records/Read.h"

namespace flowacct {

using network::State;

namespace {

// The thirteen files, opened together before anything is read.
struct RunFiles {
    InputFiles in;
    std::unique_ptr<platform::OutputFile> rpt, nal;
};

// A file the run cannot start with: named on the console (and on standard error by the stop).
[[noreturn]] void fileStop(platform::Console& console, records::Problem problem) {
    console.line(problem.message);
    throw platform::stopOn(std::move(problem));
}

RunFiles openFiles(platform::Console& console) {
    // Every file is checked before any is created, so a refused run leaves nothing behind: the
    // control file, the report, the other inputs, the results file.
    auto input = [&](std::string_view name) {
        if (!platform::fileExists(std::string(name))) fileStop(console, platform::missingFile(std::string(name)));
    };
    auto output = [&](const char* name) {
        if (platform::fileExists(name)) fileStop(console, platform::existingFile(name));
    };
    const std::span<const std::string_view> inputs = formats::flow::runInputFiles;
    input(inputs.front());
    output("FLOWAC.RPT");
    for (std::string_view name : inputs.subspan(1)) input(name);
    output("FLOWAC.NAL");
    try {
        RunFiles r{InputFiles::opened([](std::string_view name) { return platform::InputFile::open(std::string(name)); }),
                   nullptr, nullptr};
        r.rpt = platform::OutputFile::create("FLOWAC.RPT");
        r.nal = platform::OutputFile::create("FLOWAC.NAL");
        return r;
    } catch (const platform::FileError& e) {
        fileStop(console, platform::unusableFile(e));
    }
}

// The inputs given as texts, the outputs made in memory into `out`.
RunFiles filesInMemory(platform::Console& console, const std::map<std::string, std::string_view>& texts,
                       std::map<std::string, std::string>& out) {
    auto in = [&](const std::string& name) {
        auto it = texts.find(name);
        if (it == texts.end()) fileStop(console, platform::missingFile(name));
        return platform::InputFile::fromView(name, it->second);
    };
    // in the order the program checks them
    RunFiles r{{in("FLOWAC.IND"), in("FLOWAC.DPL"), in("FLOSYS.IND"), in("FLOCAN.IND"), in("FLOWAC.RTS"),
                in("FLOWAC.HSF"), in("FLOWAC.HSD"), in("FLOWAC.HSR"), in("FLOWAC.ALD"), in("FLOWAC.ALR"),
                in("FLOWAC.ALM")},
               nullptr,
               nullptr};
    r.rpt = platform::OutputFile::inMemory("FLOWAC.RPT", out["FLOWAC.RPT"]);
    r.nal = platform::OutputFile::inMemory("FLOWAC.NAL", out["FLOWAC.NAL"]);
    return r;
}

// Whether report stream entry e receives day s.day: streams 3 and 4 only the last days.
bool receivesDay(const State& s, int e) {
    if (e <= 0) return false;
    if (e == 3 || e == 4) return s.day > s.measuredDays - s.control.shortReportDays;
    return true;
}

// A rights list found out of order ends the run: without the pause in the allocation, with it
// in the decree steps.
[[noreturn]] void outOfOrderStop(State& s, ReportStreams& streams, const engine::OutOfOrderRight& right) {
    stopRun(streams, s, output::outOfOrderProblem(right));
}

// The programs' days: each day's pages to the streams that receive it, the storage note and
// the day's results (a measured day).
class PagesAndResults final : public DayObserver {
public:
    // Without `pages` (a run in memory without reports), the day's pages and the storage note
    // are not laid out and the day's records go to `values` only, not into the results file.
    PagesAndResults(ReportStreams& streams, output::ResultsFile& results, std::vector<Overdrawn>* overdrawn,
                    bool pages = true, std::vector<output::ResultValues>* values = nullptr)
        : streams_(streams), results_(results), overdrawn_(overdrawn), pages_(pages), values_(values) {}

    void dayAccounted(State& s) override {
        if (!pages_) return;
        for (int k = 1; k <= network::cap::reportStreams; ++k) {
            const int e = s.reportStreams(k);
            if (!receivesDay(s, e)) continue;
            s.reportStream = e;
            // The run date is taken afresh for every page: a run past midnight shows both dates.
            output::writeDayPages(s, streams_, platform::runDate(), laidOut_);
        }
        s.reportStream = s.reportStreams(1);
    }
    void dayEnded(State& s, bool ruleApplied) override {
        if (ruleApplied && pages_) output::writeStorageNote(s, streams_);
        s.reportStream = s.reportStreams(1);
        if (s.day <= s.measuredDays) {  // projected days write no results
            if (pages_)
                results_.appendDay(s);
            else if (values_)
                output::appendDayValues(s, *values_);
            if (overdrawn_) noteOverdrawn(s, *overdrawn_);
        }
    }

private:
    ReportStreams& streams_;
    output::ResultsFile& results_;
    std::vector<Overdrawn>* overdrawn_;  // for the run summary
    bool pages_;
    std::vector<output::ResultValues>* values_;
    output::DayPages laidOut_;  // the day's pages, laid out once for the streams that get the same
};

// The day loop of a program: the pages, the trace lines and the results; a rights list out of
// order stops the run.
// The trace lines as the program writes them, and every take kept with its day.
class LinesAndTakes final : public engine::AllocationReport {
public:
    LinesAndTakes(engine::AllocationReport& lines, const State& s, DayTakes& takes)
        : lines_(lines), s_(s), takes_(takes) {}
    void rightAllocated(const engine::RightTake& take) override { lines_.rightAllocated(take); }
    void passRepeated(std::span<const engine::RightTake> takes) override { lines_.passRepeated(takes); }
    void groupGaveUp(int date, int right) override { lines_.groupGaveUp(date, right); }
    void traceSwitched(bool on) override { lines_.traceSwitched(on); }
    void rightTook(const engine::Take& take) override { takes_.take(s_.day, s_.dateKey(s_.day), take); }

private:
    engine::AllocationReport& lines_;
    const State& s_;
    DayTakes& takes_;
};

// No trace lines (a run without reports).
struct NoLines final : engine::AllocationReport {
    void rightAllocated(const engine::RightTake&) override {}
    void passRepeated(std::span<const engine::RightTake>) override {}
    void groupGaveUp(int, int) override {}
    void traceSwitched(bool) override {}
};

void dayLoop(State& s, ReportStreams& streams, output::ResultsFile& results, DayTakes* takes,
             std::vector<Overdrawn>* overdrawn, bool reports, std::vector<output::ResultValues>* values) {
    output::AllocationLines allocationLines(streams, s);
    NoLines noLines;
    engine::AllocationReport& lines = reports ? static_cast<engine::AllocationReport&>(allocationLines) : noLines;
    PagesAndResults days(streams, results, overdrawn, reports, values);
    PeriodEnd end;
    if (takes) {
        takes->reset(s.lastDay, s.control.rightCount);
        LinesAndTakes both(lines, s, *takes);
        end = accountPeriod(s, both, days, {.everyTake = true});
    } else {
        end = accountPeriod(s, lines, days);
    }
    if (end.outOfOrder) outOfOrderStop(s, streams, *end.outOfOrder);
}

// The start-up, the day loop and the end of the run (the normal end is returned, not thrown).
platform::Stop runStages(State& s, InputFiles& in, platform::OutputFile& nal, ReportStreams& streams,
                         platform::Console& console, RunRecord& record, RunProblems* problems) {
    // The run's sink, counting the daily values repaired and the lines read short for the run
    // summary (and keeping the problems where asked).
    struct Counting : input::RunStop {
        Counting(ReportStreams& streams, const State& s, RunRecord& r, RunProblems* p)
            : RunStop(streams, s), record(r), kept(p) {}
        void warning(records::Problem p) override {
            if (p.repair != records::Problem::Repair::none) ++record.repairs;
            if (p.kind == records::Problem::Kind::shortLine) {  // for the summary only
                ++record.shortLineCount;
                if (record.shortLines.size() < 10) record.shortLines.push_back(std::move(p));
                return;
            }
            if (kept) kept->warnings.push_back(std::move(p));
        }
        RunRecord& record;
        RunProblems* kept;
    } sink(streams, s, record, problems);
    record.repairs = 0;
    startUp(s, in, streams, console, sink);
    if (s.lastDay >= 5) checkAccountedRun(s, streams);
    engine::clearGainHistory(s);
    if (problems && problems->results)  // every record of the measured days, room made once
        problems->results->reserve(static_cast<std::size_t>(std::max(s.measuredDays, 0)) *
                                   static_cast<std::size_t>(s.control.diversionCount + s.control.reservoirCount +
                                                            s.control.reachCount + 3));
    const bool reports = !problems || problems->reports;
    output::ResultsFile results(nal, problems ? problems->results : nullptr);
    dayLoop(s, streams, results, problems ? problems->takes : nullptr, &record.overdrawn, reports,
            problems ? problems->results : nullptr);

    if (reports && s.control.resultsListingLimit >= 1) results.writeListing(s, streams);
    streams.flushAll();
    nal.flush();
    return platform::Stop{0, true};
}

// The files, the state and what was written are kept in `kept` for the run summary.
struct Kept {
    std::optional<RunFiles> files;
    std::unique_ptr<State> state;
    RunRecord record;
    std::map<std::string, std::string>* memory = nullptr;  // a run in memory: the files' texts
    RunProblems* problems = nullptr;                       // where asked: the problems and takes
};

platform::Stop startAndRun(const network::Profile& profile, platform::Console& console, Kept& kept,
                           const std::function<RunFiles()>& open) {
    RunFiles& f = kept.files.emplace(open());
    kept.record.inputs = &f.in;
    kept.state = std::make_unique<State>(profile);  // the run-wide state
    State& s = *kept.state;
    kept.record.state = &s;
    ReportStreams streams(std::move(f.rpt), kept.memory);
    // However the run ends, the files its streams created (FLOWAC.NAL, created with the report).
    struct Written {
        const ReportStreams& streams;
        std::vector<std::string>& names;
        ~Written() {
            names = streams.createdFiles();
            names.insert(names.begin() + (names.empty() ? 0 : 1), "FLOWAC.NAL");
        }
    } written{streams, kept.record.written};
    s.reportStream = 2;  // until the control file names the streams
    try {
        return runStages(s, f.in, *f.nal, streams, console, kept.record, kept.problems);
    } catch (const records::ReadError& e) {
        stopRun(streams, s, input::unreadable(e));
    }
}

}  // namespace

namespace {

// The start-up and the period in memory, the takes told to `takes` and the days to `days`.
platform::Stop periodInMemory(State& s, InputFiles& in, ReportStreams& streams, platform::Console& console,
                              records::CollectingSink& sink, engine::AllocationReport& takes, DayObserver& days,
                              PeriodOptions options) {
    startUp(s, in, streams, console, sink);
    if (sink.errorCount() > 0) return platform::Stop{1, false};  // where the run would have stopped
    streams.stopKeeping();
    if (s.lastDay >= 5) checkAccountedRun(s, streams);
    engine::clearGainHistory(s);
    const PeriodEnd end = accountPeriod(s, takes, days, options);
    if (end.outOfOrder) throw *end.outOfOrder;  // the value to the caller
    return platform::Stop{0, true};
}

}  // namespace

platform::Stop runInMemory(State& s, InputFiles& in, ReportStreams& streams, platform::Console& console,
                           records::CollectingSink& sink) {
    // only the accounting: no pages, no results; the trace lines to the streams, which keep
    // nothing after the start-up
    output::AllocationLines allocationLines(streams, s);
    struct NoPages final : DayObserver {
    } days;
    return periodInMemory(s, in, streams, console, sink, allocationLines, days, {});
}

platform::Stop runInMemory(State& s, InputFiles& in, ReportStreams& streams, platform::Console& console,
                           records::CollectingSink& sink, PeriodObserver& observer, PeriodOptions options) {
    return periodInMemory(s, in, streams, console, sink, observer, observer, options);
}

int run(const network::Profile& profile) {
    platform::Console console;
    return run(profile, console);
}

namespace {

// The program's run on `console`, its files opened by `open`: its exit status.
int runOn(const network::Profile& profile, platform::Console& console, Kept& kept,
          const std::function<RunFiles()>& open, std::vector<std::string>* summary) {
    const std::string program = &profile == &network::legacyProfile ? "FLOWAC" : "FLOWACPC";
    return platform::runProgram(
        console, profile.pauses,
        [&] {
            try {
                return startAndRun(profile, console, kept, open);
            } catch (const platform::Stop& stop) {
                if (kept.problems && stop.problem) kept.problems->stop = stop.problem;
                throw;
            }
        },
        [&] {
            kept.record.answers = &console.answers();
            for (const std::string& line : runSummary(program, kept.record)) {
                platform::toStandardError(line);
                if (summary) summary->push_back(line);
            }
        });
}

}  // namespace

int run(const network::Profile& profile, platform::Console& console) {
    Kept kept;
    return runOn(profile, console, kept, [&] { return openFiles(console); }, nullptr);
}

void DayTakes::reset(int dayCount, int rightCount) {
    days = std::max(dayCount, 0);
    rights = std::max(rightCount, 0);
    const std::size_t n = static_cast<std::size_t>(days) * static_cast<std::size_t>(rights);
    dateKey.assign(static_cast<std::size_t>(days), 0);
    for (std::vector<float>* v : {&asked, &taken, &remainingNaturalFlow, &storageFlow, &prorationFactor}) v->assign(n, 0);
    limit.assign(n, 0);
    told.assign(n, 0);
}

void DayTakes::take(int day, int key, const engine::Take& t) {
    if (day < 1 || day > days || t.right < 1 || t.right > rights) return;
    const std::size_t k = at(day, t.right);
    dateKey[static_cast<std::size_t>(day - 1)] = key;
    // The passes of a sharing group book their takes one upon another: the day's take is what
    // the right asked for at its first take and what all its takes took together.
    if (!told[k]) asked[k] = t.asked, taken[k] = 0;
    taken[k] += t.taken;
    remainingNaturalFlow[k] = t.remainingNaturalFlow;
    storageFlow[k] = t.storageFlow;
    prorationFactor[k] = t.prorationFactor;
    limit[k] = static_cast<std::int8_t>(t.limit);
    told[k] = 1;
}

RunOnTexts runOnTexts(const network::Profile& profile, const std::map<std::string, std::string>& inputs,
                      std::string answers, std::optional<platform::Date> runDate, bool keepTakes) {
    const std::map<std::string, std::string_view> views(inputs.begin(), inputs.end());
    return runOnTexts(profile, views, std::move(answers), runDate, keepTakes, RunOnTexts{});
}

RunOnTexts runOnTexts(const network::Profile& profile, const std::map<std::string, std::string_view>& inputs,
                      std::string answers, std::optional<platform::Date> runDate, bool keepTakes, RunOnTexts&& room,
                      bool reports) {
    RunOnTexts r;
    // The room's memory: each output's text under its name (those the run does not make are
    // dropped at the end), the results and the takes emptied.
    r.files = std::move(room.files);
    for (auto& [name, text] : r.files) text.clear();
    r.results = std::move(room.results);
    r.results.clear();
    r.takes = std::move(room.takes);
    std::optional<platform::RunDateOverride> date;
    if (runDate) date.emplace(*runDate);
    platform::Console console(std::move(answers));
    platform::StandardErrorCapture standardError;
    RunProblems problems;
    if (keepTakes) problems.takes = &r.takes;
    problems.results = &r.results;
    problems.reports = reports;
    Kept kept;
    kept.memory = &r.files;
    kept.problems = &problems;
    r.status = runOn(profile, console, kept, [&] { return filesInMemory(console, inputs, r.files); }, &r.summary);
    kept.files.reset();  // the results file written out (the report streams are already)
    for (auto it = r.files.begin(); it != r.files.end();)  // exactly the files the run leaves
        if (std::find(kept.record.written.begin(), kept.record.written.end(), it->first) == kept.record.written.end())
            it = r.files.erase(it);
        else
            ++it;
    if (!keepTakes) r.takes.reset(0, 0);
    if (!reports) r.files.clear();  // only the start-up's pages were made: none is the program's
    r.console = console.shown();
    r.standardError = standardError.text();
    r.warnings = std::move(problems.warnings);
    r.stop = std::move(problems.stop);
    return r;
}

}  // namespace flowacct
