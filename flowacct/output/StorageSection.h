// The storage section of the daily report: reservoir and storage-right table, storage summary,
// year-to-date line with the two decree percentages, the averaging error and the diversion
// table (full, or the compact three-column list).
#pragma once

#include "flowacct/ReportStreams.h"
#include "network/State.h"

namespace flowacct::output {

// The whole section, to the current stream s.reportStream; rebuilds the compact list first.
void writeStorageSection(network::State& s, ReportStreams& streams);

// Builds the compact diversion list (diversions of type 0 or -2, in list order) into
// s.shortListName / s.shortListValue and returns its number of entries.
int buildShortList(network::State& s);

// The storage mass balance shown as AVERAGING ERROR (reads the compact list as it stands).
float averagingError(const network::State& s);

// Lines of the compact table for n entries: n / 3, plus 1 when the fraction exceeds 0.1.
int compactRows(int n);

}  // namespace flowacct::output
