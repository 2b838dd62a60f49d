// The flow-accounting program: the files of the working directory, the control file, the
// start-up dialogue, the lists, the daily data and the storage totals, the day loop and the
// end-of-run listing. Every end of the run, normal or not, comes back as the exit status.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Period.h"
#include "flowacct/driver/StartUp.h"
#include "flowacct/output/Results.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/RunDate.h"
#include "platform/Stop.h"
#include "records/Problems.h"

namespace flowacct {

// The whole run in the current working directory, on the process console.
int run(const network::Profile& profile);
// The same on a given console (tests).
int run(const network::Profile& profile, platform::Console& console);

// Every right's take on every day of the period (a run in memory that keeps the takes): tables
// of days by rights, row day - 1 and column right - 1, each cell the right's take of the day
// (the passes of its sharing group book one upon another: what it asked for at its first take,
// what all its takes took together, the limit of its last), filled as the allocation tells its
// takes. A right not told on a day (not worked out: a pass in which no right of its
// group asks while the trace is off) is not `told` there and its cell holds zeros.
struct DayTakes {
    int days = 0, rights = 0;
    std::vector<int> dateKey;  // per day: its year and day of year, 2011154
    std::vector<float> asked, taken, remainingNaturalFlow, storageFlow, prorationFactor;
    std::vector<std::int8_t> limit;  // an engine::TakeLimit
    std::vector<std::uint8_t> told;

    // Tables of `days` by `rights`, emptied (their memory kept for the next run).
    void reset(int days, int rights);
    // The take of a right on `day` (1-based) with the day's date key; a take outside the tables
    // is not kept.
    void take(int day, int dateKey, const engine::Take& t);
    std::size_t at(int day, int right) const {
        return static_cast<std::size_t>(day - 1) * static_cast<std::size_t>(rights) + static_cast<std::size_t>(right - 1);
    }
};

// What a run keeps of its problems besides stopping on them (a run in memory).
struct RunProblems {
    std::vector<records::Problem> warnings;  // the values repaired, in turn
    std::optional<records::Problem> stop;    // the problem the run stopped on (platform::Stop's)
    DayTakes* takes = nullptr;               // where given, every right's take of every day
    std::vector<output::ResultValues>* results = nullptr;  // where given, the results file's records
    bool reports = true;  // false: no day pages, trace lines, storage notes, results file or listing
};

// A whole run of the program in memory: what runOnTexts returns.
struct RunOnTexts {
    int status = 0;                            // the exit status
    std::map<std::string, std::string> files;  // the outputs the program leaves, by name
    std::vector<std::string> summary;          // the run summary's lines
    std::string console;                       // what the console showed
    std::string standardError;                 // what went to standard error (stop, summary)
    std::vector<records::Problem> warnings;    // the values repaired
    std::optional<records::Problem> stop;      // the problem the run stopped on, where it has one
    DayTakes takes;                            // with keepTakes, every right's take of every day
    // The results file's records with their values as computed (before the file's rounding).
    std::vector<output::ResultValues> results;
};

// The program's whole run, as run() makes it in the working directory, on the eleven inputs
// given as texts by file name, the console's answers as they would be piped, and the date
// of the report headings (none: platform::runDate()). No file is read or written; the
// outputs the program would leave are returned byte for byte. Runs on several threads share
// nothing (the run date and standard error are per thread).
RunOnTexts runOnTexts(const network::Profile& profile, const std::map<std::string, std::string>& inputs,
                      std::string answers, std::optional<platform::Date> runDate = std::nullopt,
                      bool keepTakes = false);
// The same on inputs read in place (the texts must stay as they are during the run), in the
// memory of `room` (a RunOnTexts of a run before, whose contents are dropped): its outputs'
// texts, results and takes are made in the memory they hold, so that a run after a like run
// grows nothing. Without `reports`, the run lays out none of its report pages, trace lines,
// results file or listing: its files are empty; its status, problems, stop, summary, results
// and takes are those of the run with them.
RunOnTexts runOnTexts(const network::Profile& profile, const std::map<std::string, std::string_view>& inputs,
                      std::string answers, std::optional<platform::Date> runDate, bool keepTakes, RunOnTexts&& room,
                      bool reports = true);

// The start-up and the day loop on files already read, with the report streams in memory and
// neither day pages nor results (what a checker runs); the streams keep the start-up's text
// only. The readers report to `sink` and go on; when they found an error, the run ends after
// the start-up with status 1. Otherwise it ends as a run does: the normal end returned, a stop
// of the driver thrown as platform::Stop, a rights list out of order as engine::OutOfOrderRight.
platform::Stop runInMemory(network::State& s, InputFiles& in, ReportStreams& streams, platform::Console& console,
                           records::CollectingSink& sink);
// The same, the period told to `observer` (its takes as the allocation tells them; with
// options.everyTake, every take) instead of the trace lines to the streams.
platform::Stop runInMemory(network::State& s, InputFiles& in, ReportStreams& streams, platform::Console& console,
                           records::CollectingSink& sink, PeriodObserver& observer, PeriodOptions options = {});

}  // namespace flowacct
