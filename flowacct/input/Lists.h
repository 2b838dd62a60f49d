// The diversion list FLOWAC.DPL and the water rights FLOWAC.RTS: each right linked to its
// diversion, the storage-right slots, the credit rights, and the key diversions turned into
// positions in the diversion list. What cannot be used goes to the sink; with a sink that
// returns, the reader goes on with the next record.
#pragma once

#include "flowacct/input/ReadingReport.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace flowacct::input {

// The diversionCount records of FLOWAC.DPL and the extraDiversionRecords after them (read, so
// that an unreadable or missing one is refused, and not used). A reach of 0 is a diversion
// without a reach.
void readDiversionList(network::State& s, platform::InputFile& dpl, records::ProblemSink& sink);

// The rightCount records of FLOWAC.RTS, in priority order; each right goes to the report's
// listing as it is read when there is one (rightsListing 1 or more).
void readRights(network::State& s, platform::InputFile& rts, records::ProblemSink& sink, ReadingReport& report);

// Position of `number` in the diversion list by halving (0 when it is not found). Relies on the
// ascending order of the list.
int findDiversion(const network::State& s, int number);

// The first keyDiversionCount entries of keyDiversion become positions in the diversion list;
// a number not there is told to the report and points at the empty position after the list.
void resolveKeyDiversions(network::State& s, ReadingReport& report);

}  // namespace flowacct::input
