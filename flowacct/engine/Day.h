// The accounting of one day (day 5 and later), after the daily preparation: natural flow, the
// start of the allocation and the draw on storage right 4, the season windows, the return
// credits, the priority allocation with storage accrual, the diversion split, stored flow, the
// last-right propagation, the decree steps, the day and year-to-date totals and the day-227
// reset, in this fixed order.
#pragma once

#include "flowacct/engine/AllocationReport.h"
#include "network/State.h"

namespace flowacct::engine {

// Everything of an accounted day from the natural flow to the day-227 reset, on s.day; the
// allocation tells `report` what it does. Throws OutOfOrderRight for a rights list out of order.
void accountDay(network::State& s, AllocationReport& report);

}  // namespace flowacct::engine
