// The accounting of one day after the daily preparation, step by step in the fixed order of
// the day: each step reads what the steps before it wrote on the same day.
#include "flowacct/engine/Day.h"

#include "flowacct/engine/Allocation.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/engine/ReturnCredits.h"
#include "flowacct/engine/StorageRights.h"
#include "flowacct/engine/StorageUse.h"

namespace flowacct::engine {

void accountDay(network::State& s, AllocationReport& report) {
    naturalFlow(s);
    // start of the allocation: the canals' unsupplied flows and the reach results, then the
    // storage rights' day accrual cleared and the draw on storage right 4
    startAllocation(s);
    clearAccrual(s);
    drawOnStorageRight4(s);
    seasonWindows(s);
    // the return credits replace the season window's amount of the eight credit rights
    returnCreditCalc(s);  // nothing in the legacy build
    allocateRights(s, report);
    // the diversion split, the pooled accounts and the stored flow
    splitDiversions(s);
    poolStorageAccounts(s);
    storedFlow(s);
    propagateLastRight(s);
    decreeSteps(s);
    dayTotals(s);  // takes in the reservoirs' stored totals and evaporation to date
    yearToDateTotals(s);
    day227Reset(s);
}

}  // namespace flowacct::engine
