// The two listings of the start-up, written to the current report stream: the rights listing,
// a line per right as the rights are read, and the party listing, the rights of each diversion
// after them. A diversion without a reach (reach 0) shows blanks for its reach name.
#pragma once

#include "flowacct/ReportStreams.h"
#include "formats/flow/RightsFile.h"
#include "network/State.h"

namespace flowacct::output {

class RightsListing {
public:
    RightsListing(ReportStreams& streams, int stream) : streams_(streams), stream_(stream) {}
    // Before right i is taken: a new page (heading) when the last one is full.
    void beginRight();
    // Right i as read, once its diversion is known (rightDiv 0: an undefined right).
    void right(const network::State& s, int i, const formats::flow::RightRecord& r);

private:
    ReportStreams& streams_;
    int stream_;
    int lineCounter_ = 74;
};

// The rights of each diversion, when partyListing is 1 or more.
void writePartyListing(const network::State& s, ReportStreams& streams);

// Three-letter abbreviation of month 1..12.
const char* monthName(int month);

}  // namespace flowacct::output
