// The running totals the day loop starts from: the season files FLOSYS.IND and FLOCAN.IND at
// the start of a year (or a reset), otherwise the carried-over files FLOWAC.ALD, FLOWAC.ALR and
// FLOWAC.ALM of an earlier run, dated with day 4 of the period.
#pragma once

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "platform/Files.h"

namespace flowacct::input {

// FLOSYS.IND when readSystemTotals is set, then FLOCAN.IND when readCanalTotals is set.
void readSeasonTotals(network::State& s, platform::InputFile& flosys, platform::InputFile& flocan);

// FLOWAC.ALD and FLOWAC.ALR unless readCanalTotals is set, FLOWAC.ALM unless readSystemTotals
// is set; a record not dated with day 4 stops the run.
void readCarriedTotals(network::State& s, platform::InputFile& ald, platform::InputFile& alr,
                       platform::InputFile& alm, ReportStreams& streams);

}  // namespace flowacct::input
