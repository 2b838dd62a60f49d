// The flow-accounting program: the files of the working directory, the control file, the
// start-up dialogue, the lists, the daily data and the storage totals, the day loop and the
// end-of-run listing. Every end of the run, normal or not, comes back as the exit status.
#pragma once

#include <map>
#include <optional>
#include <string>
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

// A right's take on a day (a run in memory that keeps every take).
struct DayTake {
    int day = 0;
    int dateKey = 0;  // the day's year and day of year, 2011154
    engine::Take take;
};

// What a run keeps of its problems besides stopping on them (a run in memory).
struct RunProblems {
    std::vector<records::Problem> warnings;  // the values repaired, in turn
    std::optional<records::Problem> stop;    // the problem the run stopped on (platform::Stop's)
    std::vector<DayTake>* takes = nullptr;   // where given, every take of the day loop
    std::vector<output::ResultValues>* results = nullptr;  // where given, the results file's records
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
    std::vector<DayTake> takes;                // with keepTakes, every take of the day loop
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
