// Storage use and the totals of an accounted day: each diversion's day flow split into its
// natural-flow and storage parts, the canals' storage accounts, the stored flow of every reach,
// the day's and the year-to-date totals, and the end-of-day wildlife and federal storage rule.
//
// The day's sequence (accountDay) runs, after the priority allocation:
//   splitDiversions(s); poolStorageAccounts(s); storedFlow(s);
//   propagateLastRight(s); decreeSteps(s);          (Allocation.h)
//   dayTotals(s);          (runs reservoirStoredTotals and addEvaporationToDate itself)
//   yearToDateTotals(s); day227Reset(s);                     (StorageRights.h)
// and the driver, after the day's report pages and before the results records:
//   if (endOfDayStorageRule(s)) writeStorageNote(s, streams);
#pragma once

#include "network/State.h"

namespace flowacct::engine {

// After the allocation: divNaturalCfs and divStorageCfs of every diversion by its divType (types
// above 0 and -1 never draw on storage), divStorageAf, and the storage used to date, storage
// remaining and (type 0) diverted to date booked.
void splitDiversions(network::State& s);

// After the split: the storage remaining of key diversions 9 and 23 pooled into 10 and 5 (the
// first two read 0 after every day).
void poolStorageAccounts(network::State& s);

// After the pooling: reachStoredFlow of every reach, actual flow less remaining natural flow
// less operational flow (negative when the reach carries less than its natural flow).
void storedFlow(network::State& s);

// After the last-right propagation and the decree steps: dayTotal 1..20 rebuilt in the fixed
// order of the reach sums, the reservoirs' stored totals (reservoirStoredTotals), per reservoir
// the accrual, stored total, contents, evaporation to date (addEvaporationToDate) and change,
// per diversion the flows and accounts, per storage right the volumes and stored amounts.
void dayTotals(network::State& s);

// After dayTotals and before the day-227 reset: yearToDate 1 to 4 (content change, stored flow
// past reach 10 on days it is positive, accrual, and reach 10's negative stored flow).
void yearToDateTotals(network::State& s);

// End of the day, after the report pages and before the results records: when storage right 6
// is full (within 0.05 AF) and reservoir 3 accrues 0.05 cfs or more, the storage used and
// remaining of key diversions 11, 12 and 25 (11 and 12 in the legacy build) are set to 0.
// True when that happened and the day's note is due.
bool endOfDayStorageRule(network::State& s);

}  // namespace flowacct::engine
