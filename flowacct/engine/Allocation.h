// The priority allocation of the day's natural flow: the rights, in file order, take natural
// flow group by group of equal priority date, each right limited by its reach and (for canal
// and storage rights) every reach below it; equal-date rights share a shortage in proportion to
// their demands. Afterwards the last right in priority is carried upstream and the decree
// blocks in priority on reach 2 are counted.
#pragma once

#include "flowacct/engine/AllocationReport.h"
#include "network/State.h"

namespace flowacct::engine {

// Start of the day's allocation: divStorageCfs from divCfs (with key diversion 33's flow moved
// to 26 where the build has it), and every reach's remaining natural flow, operational flow,
// natural flow diverted and last right reset.
void startAllocation(network::State& s);

// availableCfs of every right with a diversion: its amount in season, 0 out of season
// (season window on the non-leap day of year of the day lagged by its reach's diversion lag).
void seasonWindows(network::State& s);

// Whether right i is in season on day s.day: the window that seasonWindows looks at, on the
// day lagged by its reach's diversion lag.
bool rightInSeason(const network::State& s, int i);

// Whether right i takes part in the allocation: its diversion is in the list and has a reach.
bool takesPart(const network::State& s, int i);

// True when a season window start..end (days of year, both below 1 = all year) holds the
// non-leap day of year doy; a window with start > end runs across the new year.
bool inSeason(int start, int end, int doy);

// The whole priority allocation of the day: group by group until all rights are done or the
// convergence reach is exhausted. Tells `report` the traced takes and the groups that gave up
// (to a report of every take, every take, and the rights after the convergence reach ran out
// as takes of nothing); throws OutOfOrderRight for a priority date out of order.
void allocateRights(network::State& s, AllocationReport& report);

// Last right of the priority group that starts at right g (equal dates; one of the three decree
// dates may restart lower and ends the group). Any other lower date: OutOfOrderRight.
int priorityGroupEnd(const network::State& s, int g);

// One sharing pass's proration factors for the group g..h, as plain::prorationFactors (the
// faster steps where the day's processing order allows them).
void prorationFactors(network::State& s, int g, int h);

// The passes of a group of several rights g..h sharing a shortage (at most 26 passes; the
// trace switched on after 20, the group given up after 25). True when the convergence reach
// ran out and the day's allocation ends.
bool shareGroupShortage(network::State& s, AllocationReport& report, int g, int h);

// The take of right ir at factor prorationFactor(r) (1 for a group of one), limited by its type
// (canal, operational with the key-diversion-13 rule, storage accrual), booked on its reach
// and, except for operational rights, every reach below; told to `report` when the trace is on
// or it reports every take.
void allocateRight(network::State& s, AllocationReport& report, int ir, bool groupOfOne);

// The natural flow of reach r ran out: its remaining natural flow is 0.1 cfs or less.
bool reachExhausted(const network::State& s, int r);

// The convergence reach's natural flow ran out (reachExhausted).
bool convergenceReachExhausted(const network::State& s);

// reachLastRight carried upstream routingPasses times: a reach never shows a later last right
// than the reach below it.
void propagateLastRight(network::State& s);

// halvernSteps and daskeSteps: decree blocks restarting at 18640601 / 18940702 that stand
// before reach 2's last right. Any other lower date: OutOfOrderRight (found in the decree steps).
void decreeSteps(network::State& s);

// The sharing of a shortage within a group of several rights, step by step as the rule states
// it: the computation that prorationFactors and shareGroupShortage make faster, to the bit.
namespace plain {

// A value by reach, 1 to the capacity.
using ReachDemand = network::Table<double, network::cap::reaches>;

// What the rights g..h ask of each reach, each right that cannot take set to ask for nothing
// first (availableChanged set when that changed a right's available flow).
ReachDemand groupDemand(network::State& s, int g, int h, bool& availableChanged);

// Each sharing reach's factor: the share of all the demand accumulated down to it (the reaches
// in processing order) that its remaining flow meets; 1 where it meets the demand it is asked.
void accumulateDownstream(network::State& s, const ReachDemand& groupDemand);

// Each sharing reach takes the factor of the reach below it where that is smaller, in
// routingPasses sweeps over the processing order.
void carryFactorsUpstream(network::State& s);

// No reach 1..reachCount has a factor above 0.00001 and below 0.999.
bool settled(const network::State& s);

// One pass's factors: the group's demand accumulated downstream, then carried upstream.
void prorationFactors(network::State& s, int g, int h);

// The passes of the group g..h one by one (factors, takes, the convergence reach, the pass
// limit: the trace on after 20, the group given up after 25, then settled); true when the
// convergence reach ran out and the day's allocation ends.
bool shareGroupShortage(network::State& s, AllocationReport& report, int g, int h);

}  // namespace plain

}  // namespace flowacct::engine
