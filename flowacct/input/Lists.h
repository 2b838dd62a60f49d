// The diversion list FLOWAC.DPL and the water rights FLOWAC.RTS: each right linked to its
// diversion, the storage-right slots, the credit rights, the rights and party listings, and the
// key diversions turned into positions in the diversion list.
#pragma once

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "platform/Files.h"

namespace flowacct::input {

// The diversionCount records of FLOWAC.DPL and the extraDiversionRecords after them.
void readDiversionList(network::State& s, platform::InputFile& dpl, ReportStreams& streams);

// The rightCount records of FLOWAC.RTS, in priority order; writes the rights listing as it goes
// when rightsListing is 1 or more.
void readRights(network::State& s, platform::InputFile& rts, ReportStreams& streams);

// Position of `number` in the diversion list by halving (0 when it is not found). Relies on the
// ascending order of the list.
int findDiversion(const network::State& s, int number);

// The rights of each diversion, when partyListing is 1 or more.
void writePartyListing(network::State& s, ReportStreams& streams);

// The first keyDiversionCount entries of keyDiversion become positions in the diversion list;
// a number not there is reported and points at the empty position after the list.
void resolveKeyDiversions(network::State& s, ReportStreams& streams);

// Three-letter abbreviation of month 1..12.
const char* monthName(int month);

}  // namespace flowacct::input
