// The three daily files of the period: gauge flows FLOWAC.HSF, diversions FLOWAC.HSD and
// reservoir data FLOWAC.HSR. Each is read once, with one pending record; missing and
// out-of-range values are repaired and told to the report (ReadingReport), the errors that
// cannot be repaired go to the sink (the run's sink stops the run; with a sink that returns,
// the value is repaired and the reading goes on). Then the projected days are filled from the
// last measured ones.
#pragma once

#include "flowacct/input/ReadingReport.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace flowacct::input {

// Year and day of year of the last record read from the flow file (0 when it is empty).
struct FlowFileEnd {
    int year = 0;
    int dayOfYear = 0;
};

// Flows of every gauged reach; sets the dates of the measured days, reach10Missing and
// measuredDays.
FlowFileEnd readDailyFlows(network::State& s, platform::InputFile& hsf, records::ProblemSink& sink,
                           ReadingReport& report);

// Diversions of every diversion; sets lastDiversionDay.
void readDailyDiversions(network::State& s, platform::InputFile& hsd, records::ProblemSink& sink,
                         ReadingReport& report);

// Contents, evaporation and precipitation of every reservoir.
void readDailyReservoirs(network::State& s, platform::InputFile& hsr, records::ProblemSink& sink,
                         ReadingReport& report);

// Reservoir data and (after lastDiversionDay) diversions of the projected days copied from the
// last measured day.
void fillProjectedDays(network::State& s);

// Irrigation season: April 1 to October 15 (day of year 91-288, 92-289 in a leap year).
bool inIrrigationSeason(int year, int dayOfYear);

}  // namespace flowacct::input
