// The start-up of a run, from the control file to the carried-over totals, on files that are
// already open: what the day loop starts from.
#pragma once

#include <string_view>
#include <utility>

#include "flowacct/ReportStreams.h"
#include "formats/flow/Inputs.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace flowacct {

// The eleven input files of a run, in the order of formats::flow::runInputFiles.
struct InputFiles {
    platform::InputFile ind, dpl, flosys, flocan, rts, hsf, hsd, hsr, ald, alr, alm;

    // Every file as open(name) gives it, opened in that order.
    template <class Open>
    static InputFiles opened(Open open) {
        return [&]<std::size_t... k>(std::index_sequence<k...>) {
            return InputFiles{open(formats::flow::runInputFiles[k])...};  // braced: in order
        }(std::make_index_sequence<formats::flow::runInputFileCount>());
    }
};
static_assert(sizeof(InputFiles) == formats::flow::runInputFileCount * sizeof(platform::InputFile));

// Control file, dialogue, season totals, lists and listings, key diversions, daily files,
// projected days and carried-over totals, in this order. The readers report to the run's sink
// (input::RunStop): every stop on the way, an unreadable field too, is thrown as platform::Stop
// (a listing-only run as Stop{0, true}).
void startUp(network::State& s, InputFiles& f, ReportStreams& streams, platform::Console& console);
// As above, the readers reporting to `sink`: the run's sink stops at the first problem; a
// checker's collecting sink hears of every problem and the readers go on (the driver's own
// checks between them still stop).
void startUp(network::State& s, InputFiles& f, ReportStreams& streams, platform::Console& console,
             records::ProblemSink& sink);

// The limits that only matter when at least one day is accounted (day 5 or later), checked
// just before the day loop.
void checkAccountedRun(const network::State& s, ReportStreams& streams);

// The dates of the projected days firstProjectedDay..lastDay, continuing from the year and day
// of year of the last record of the flow file (the year's length taken once, from that year).
void setProjectedDates(network::State& s, int lastYear, int lastDayOfYear);

}  // namespace flowacct
