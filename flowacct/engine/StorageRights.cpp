// The reservoir storage rights: accrual, the seasonal draw on storage right 4, the reservoirs'
// stored totals and evaporation to date, and the day-227 reset.
#include "flowacct/engine/StorageRights.h"

#include <algorithm>
#include <cmath>

#include "flowacct/engine/Allocation.h"

namespace flowacct::engine {

using network::State;

void clearAccrual(State& s) {
    for (int k = 1; k <= s.control.reservoirCount; ++k) s.reservoirAccrualCfs(k) = 0;
}

void drawOnStorageRight4(State& s) {
    const int d = s.day + s.reachDivLag(7);
    const int doy = network::nonLeapDayOfYear(s, d);
    if (doy > 182 && doy < 305) return;  // 2 July to 31 October
    if (std::fabs(s.storageRightAmount(4) - s.storageRightStored(4)) <= 0.02f) return;  // full
    float flow = s.divCfs(s.k(11)) + s.divCfs(s.k(12));
    if (!s.profile->drawsKeyDiversions11and12Only) flow += s.divCfs(s.k(25));
    s.storageRightStored(4) -= flow * 1.9835f;
}

float storageRightRoom(const State& s, int k) {
    if (k > s.control.storageRightCount || k > s.profile->storageRights) return 0;  // no storage right in use
    return static_cast<float>((s.storageRightAmount(k) - s.storageRightStored(k)) / 1.9835f);
}

float accrueStorage(State& s, int ir, float take) {
    const int k = s.rightType(ir);
    if (k > s.control.storageRightCount || k > s.profile->storageRights) {
        // names no storage right in use: no room at all
        s.availableCfs(ir) = 0;
        return 0;
    }
    const float open = storageRightRoom(s, k);
    if (storageRightFull(open)) s.availableCfs(ir) = 0;  // asks for nothing more on later passes
    take = std::min(take, open);
    if (take <= 0) return take;
    s.storageRightStored(k) += take * 1.9835f;
    s.reservoirAccrualCfs(s.storageRightReservoir(k)) += take;
    return take;
}

void reservoirStoredTotals(State& s) {
    for (int k = 1; k <= s.control.reservoirCount; ++k) s.reservoirStoredTotal(k) = 0;
    for (int a = 1; a <= s.control.storageRightCount; ++a)
        s.reservoirStoredTotal(s.storageRightReservoir(a)) += s.storageRightStored(a);
}

void addEvaporationToDate(State& s, int k) { s.reservoirEvapToDate(k) += s.reservoirEvapCfs(k) * 1.9835f; }

void day227Reset(State& s) {
    if (s.dayOfYear(s.day) != 227) return;
    for (int a = 1; a <= s.control.storageRightCount; ++a) {
        s.storageRightStored(a) = 0;
        s.reservoirStoredTotal(s.storageRightReservoir(a)) = 0;
    }
    s.yearToDate(5) = s.dayTotal(14);
    s.dayTotal(14) = 0;
    s.dayTotal(10) = 0;
}

}  // namespace flowacct::engine
