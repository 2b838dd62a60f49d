// The return credits of the eight credit rights dated 1800-01-02 (RTRNCREDCALC): instead of
// their decreed rates they share, each day, the flow measured at the two return-flow gauges
// (reaches 25 and 26) in proportion to their canals' diversions, each held at its decree and
// at what its canal diverts.
#pragma once

#include "network/State.h"

namespace flowacct::engine {

// After the season windows and before the priority groups: availableCfs of every credit right
// present replaced by its return credit. Does nothing in a build without credit rights.
void returnCreditCalc(network::State& s);

}  // namespace flowacct::engine
