// Storage use and the totals of an accounted day, in the order the day runs them.
#include "flowacct/engine/StorageUse.h"

#include <cmath>

#include "flowacct/engine/StorageRights.h"

namespace flowacct::engine {

using network::State;

// On entry divStorageCfs holds the part of the diversion that the allocation did not supply from
// natural flow: 20 cfs diverted with 8 left there means 12 natural. The accounts are added to on
// every call, so this runs once per accounted day.
void splitDiversions(State& s) {
    for (int i = 1; i <= s.control.diversionCount; ++i) {
        const int type = s.divType(i);
        s.divNaturalCfs(i) = 0;
        if (type >= 0) s.divNaturalCfs(i) = s.divCfs(i) - s.divStorageCfs(i);
        // Cleared only after the natural part has been worked out from it; the other way round, a
        // type 3 diversion would show 20 cfs natural instead of 12.
        if (type > 0 || type == -1) s.divStorageCfs(i) = 0;  // never draws on storage
        s.divStorageAf(i) = s.divStorageCfs(i) * 1.9835f;
        // No floor at 0: with 10 AF left, a use of 15.868 AF leaves -5.868.
        s.divStorageRemaining(i) -= s.divStorageAf(i);
        s.divStorageUsedToDate(i) += s.divStorageAf(i);
        if (type == 0) s.divDivertedToDate(i) += s.divCfs(i) * 1.9835f;
    }
}

// Each balance is moved whole, negative ones too, and then zeroed so that it is not added again
// the next day.
void poolStorageAccounts(State& s) {
    s.divStorageRemaining(s.k(10)) += s.divStorageRemaining(s.k(9));
    s.divStorageRemaining(s.k(9)) = 0;
    s.divStorageRemaining(s.k(5)) += s.divStorageRemaining(s.k(23));
    s.divStorageRemaining(s.k(23)) = 0;
}

void storedFlow(State& s) {
    for (int r = 1; r <= s.control.reachCount; ++r)
        s.reachStoredFlow(r) = s.reachActualFlow(r) - s.reachRemainingNaturalFlow(r) - s.reachOperationalFlow(r);
}

// Entries 10 and 14 are read by later steps, and the evaporation to date grows on every call, so a
// second call on the same day would count that evaporation twice.
void dayTotals(State& s) {
    s.dayTotal.fill(0);
    for (int r = 1; r <= s.control.reachCount; ++r) {
        if (s.reachKind(r) == 2) continue;
        s.dayTotal(1) += s.reachNaturalFlowDiverted(r);
        s.dayTotal(2) += s.reachTotalDiversion(r);
        s.dayTotal(3) += s.reachGain(r);
    }
    // Must come before the reservoir loop, or entry 10 would add up the totals of an earlier day.
    reservoirStoredTotals(s);
    for (int k = 1; k <= s.control.reservoirCount; ++k) {
        s.dayTotal(15) += s.reservoirAccrualCfs(k);
        s.dayTotal(10) += s.reservoirStoredTotal(k);
        s.dayTotal(11) += s.reservoirContentPair(k, 1);
        s.dayTotal(12) += s.reservoirContentPair(k, 2);
        addEvaporationToDate(s, k);  // the evaporation to date is summed after the day's is added
        s.dayTotal(17) += s.reservoirEvapToDate(k);
        s.dayTotal(4) += s.reservoirChangeCfs(k);
    }
    // Entry 9 takes only the diversions whose position comes before that of key diversion 13; the
    // other diversion sums run over the full list.
    const int k13 = s.k(13);
    for (int i = 1; i <= s.control.diversionCount; ++i) {
        s.dayTotal(5) += s.divCfs(i);
        s.dayTotal(6) += s.divNaturalCfs(i);
        s.dayTotal(7) += s.divStorageCfs(i);
        s.dayTotal(8) += s.divStorageAf(i);
        s.dayTotal(16) += s.divStorageRemaining(i);
        s.dayTotal(19) += s.divDivertedToDate(i);
        if (i < k13) s.dayTotal(9) += s.divStorageUsedToDate(i);
    }
    for (int a = 1; a <= s.control.storageRightCount; ++a) {
        s.dayTotal(13) += s.storageRightAmount(a);
        s.dayTotal(14) += s.storageRightStored(a);
    }
}

// Needs storedFlow and dayTotals of the same day. Flows in cfs become AF by the factor 1.9835, and
// entry 4 is kept positive: -10 cfs at reach 10 adds 19.835.
void yearToDateTotals(State& s) {
    const float stored10 = s.reachStoredFlow(10);
    s.yearToDate(1) += s.dayTotal(4) * 1.9835f;
    if (stored10 > 0) s.yearToDate(2) += stored10 * 1.9835f;
    s.yearToDate(3) += s.dayTotal(15) * 1.9835f;
    if (stored10 < 0) s.yearToDate(4) += stored10 * -1.9835f;
}

bool endOfDayStorageRule(State& s) {
    const bool full = std::fabs(s.storageRightAmount(6) - s.storageRightStored(6)) <= 0.05f;
    // The negated comparison also returns false when the accrual is not a number.
    if (!full || !(s.reservoirAccrualCfs(3) >= 0.05f)) return false;
    // the wildlife agency's and the federal accounts: no longer charged to the reservoirs
    for (int n : {11, 12, 25}) {
        if (n == 25 && s.profile->storageRuleClearsKeyDiversions11and12Only) continue;
        // dayTotals has already summed these accounts, so the day's entries 9 and 16 keep the old
        // balances and the zeros first show in the next day's sums.
        s.divStorageUsedToDate(s.k(n)) = 0;
        s.divStorageRemaining(s.k(n)) = 0;
    }
    return true;
}

}  // namespace flowacct::engine
