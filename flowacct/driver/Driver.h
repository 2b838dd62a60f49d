// The flow-accounting program: the files of the working directory, the control file, the
// start-up dialogue, the lists, the daily data and the storage totals, the day loop and the
// end-of-run listing. Every end of the run, normal or not, comes back as the exit status.
#pragma once

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Period.h"
#include "flowacct/driver/StartUp.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Stop.h"
#include "records/Problems.h"

namespace flowacct {

// The whole run in the current working directory, on the process console.
int run(const network::Profile& profile);
// The same on a given console (tests).
int run(const network::Profile& profile, platform::Console& console);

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
