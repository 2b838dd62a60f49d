// The running totals the day loop starts from: the season files FLOSYS.IND and FLOCAN.IND at
// the start of a year (or a reset), otherwise the carried-over files FLOWAC.ALD, FLOWAC.ALR and
// FLOWAC.ALM of an earlier run, dated with day 4 of the period.
#pragma once

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace flowacct::input {

// FLOSYS.IND when readSystemTotals is set, then FLOCAN.IND when readCanalTotals is set. An
// unreadable field goes to the sink (a line that cannot be read sets none of its values).
void readSeasonTotals(network::State& s, platform::InputFile& flosys, platform::InputFile& flocan,
                      records::ProblemSink& sink);
// As above with the program's sink: an unreadable field stops the run (without pause).
void readSeasonTotals(network::State& s, platform::InputFile& flosys, platform::InputFile& flocan,
                      ReportStreams& streams);

// FLOWAC.ALD and FLOWAC.ALR unless readCanalTotals is set, FLOWAC.ALM unless readSystemTotals
// is set. A record not dated with day 4, an unreadable record (the next one is read in its
// place) and a FLOWAC.ALM without its third record go to the sink.
void readCarriedTotals(network::State& s, platform::InputFile& ald, platform::InputFile& alr,
                       platform::InputFile& alm, records::ProblemSink& sink);
// As above with the program's sink: the first problem stops the run (without pause).
void readCarriedTotals(network::State& s, platform::InputFile& ald, platform::InputFile& alr,
                       platform::InputFile& alm, ReportStreams& streams);

}  // namespace flowacct::input
