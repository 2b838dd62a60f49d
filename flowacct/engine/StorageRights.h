// The reservoir storage rights: natural flow taken by a right of storage type k accrues to
// storage right k until its volume is reached; storage right 4 is drawn on outside July to
// October; the reservoirs' stored totals and evaporation to date; the day-227 reset that
// records the early-season fill.
#pragma once

#include "network/State.h"

namespace flowacct::engine {

// Start of the day's allocation: reservoirAccrualCfs cleared.
void clearAccrual(network::State& s);

// Outside 2 July to 31 October (non-leap days 183..304 of the day lagged by reach 7's diversion
// lag) and while it is not full, storage right 4 gives up the day's flow of key diversions
// 11, 12 and 25 (11 and 12 only in the legacy build).
void drawOnStorageRight4(network::State& s);

// Accrual of a take of right ir under its storage right k = rightType(ir): the take limited to
// the right's unfilled volume (in cfs for one day), stored and accrued to its reservoir.
// Returns the take accepted (0 or less: no take). A right with no room left (0.01 cfs-day or
// less, or a type that names no storage right in use) asks for nothing more that day.
float accrueStorage(network::State& s, int ir, float take);

// The unfilled volume of storage right k in cfs for one day (what accrueStorage lets a take
// have); 0 for a type that names no storage right in use.
float storageRightRoom(const network::State& s, int k);
// Storage right k has no room left: 0.01 cfs-day or less.
inline bool storageRightFull(float room) { return room <= 0.01f; }

// reservoirStoredTotal of every reservoir: the sum of its storage rights' stored amounts.
void reservoirStoredTotals(network::State& s);

// reservoirEvapToDate(k) += the day's evaporation of reservoir k in AF.
void addEvaporationToDate(network::State& s, int k);

// Day of year 227 (true calendar), after the day's totals: every storage right emptied, the
// early-season fill (dayTotal 14) kept in yearToDate(5), dayTotal 14 and 10 cleared.
void day227Reset(network::State& s);

}  // namespace flowacct::engine
