// The priority allocation of the day's natural flow, the last-right propagation and the decree
// steps. Values keep the types of the tables; a take is a single-precision flow throughout.
#include "flowacct/engine/Allocation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "flowacct/engine/StorageRights.h"
#include "network/Decrees.h"

namespace flowacct::engine {

namespace {

using network::State;

using network::decree::daskeDate;
using network::decree::date1911;
using network::decree::halvernDate;
using network::decree::isDecreeDate;

// Right i+1 stands below right i in date: the run cannot go on.
[[noreturn]] void outOfOrder(const State& s, int i, OutOfOrderRight::Step step) {
    throw OutOfOrderRight{s.rightDate(i + 1), s.rightDate(i), step};
}

// The diversion of right i when it takes part in the allocation (in the list, with a reach),
// else 0.
int allocatedDiversion(const State& s, int i) {
    const int dv = s.rightDiv(i);
    if (dv < 1 || s.divReach(dv) < 1) return 0;
    return dv;
}

// The same float down to its bits (a -0 for a 0 counts as a change).
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Books a take on reach rr; the reach records ir as its last right when its remaining natural
// flow is now 0.1 cfs or less for the first time today.
void bookOnReach(State& s, int rr, int ir, float take) {
    s.reachRemainingNaturalFlow(rr) -= take;
    if (s.reachRemainingNaturalFlow(rr) <= 0.1f && s.reachLastRight(rr) == s.control.rightCount)
        s.reachLastRight(rr) = ir;
}

}  // namespace

void startAllocation(State& s) {
    // the spare position after the list too, so that a key diversion pointing there never
    // carries a value from one day into the next
    for (int i = 1; i <= s.control.diversionCount + 1; ++i) s.divStorageCfs(i) = s.divCfs(i);
    if (s.profile->keyTransfer33to26) {
        // key diversion 33's flow is supplied through the rights of key diversion 26
        s.divStorageCfs(s.k(26)) += s.divCfs(s.k(33));
        s.divStorageCfs(s.k(33)) = 0;
    }
    for (int r = 1; r <= s.control.reachCount; ++r) {
        s.reachNaturalFlowDiverted(r) = 0;
        s.reachOperationalFlow(r) = 0;
        s.reachLastRight(r) = s.control.rightCount;
        s.reachRemainingNaturalFlow(r) = s.reachNaturalFlow(r);
    }
}

bool inSeason(int start, int end, int doy) {
    if (start <= 0 && end <= 0) return true;
    if (start <= end) return !(doy < start || doy > end);
    return !(end < doy && doy < start);
}

void seasonWindows(State& s) {
    // the lagged day of year of each reach; at 0, of a diversion without a reach (no lag)
    int lagged[network::cap::reaches + 1];
    lagged[0] = network::nonLeapDayOfYear(s, s.day);
    for (int r = 1; r <= network::cap::reaches; ++r) lagged[r] = network::nonLeapDayOfYear(s, s.day + s.reachDivLag(r));
    for (int i = 1; i <= s.control.rightCount; ++i) {
        const int dv = s.rightDiv(i);
        if (dv < 1) continue;
        const int start = s.rightSeasonStart(i), end = s.rightSeasonEnd(i);
        bool in = start <= 0 && end <= 0;  // all year: no day to look up
        if (!in) in = inSeason(start, end, lagged[std::max(s.divReach(dv), 0)]);
        s.availableCfs(i) = in ? s.rightAmount(i) : 0;
    }
}

bool rightInSeason(const State& s, int i) {
    const int start = s.rightSeasonStart(i), end = s.rightSeasonEnd(i);
    if (start <= 0 && end <= 0) return true;
    const int dv = s.rightDiv(i);
    const int r = dv >= 1 ? std::max(s.divReach(dv), 0) : 0;
    return inSeason(start, end, network::nonLeapDayOfYear(s, s.day + (r >= 1 ? s.reachDivLag(r) : 0)));
}

bool takesPart(const State& s, int i) { return allocatedDiversion(s, i) != 0; }

bool reachExhausted(const State& s, int r) { return s.reachRemainingNaturalFlow(r) <= 0.1f; }

bool convergenceReachExhausted(const State& s) { return reachExhausted(s, s.control.convergenceReach); }

int priorityGroupEnd(const State& s, int g) {
    for (int i = g;; ++i) {
        if (i >= s.control.rightCount) return i;
        const int next = s.rightDate(i + 1);
        if (next > s.rightDate(i)) return i;
        if (next < s.rightDate(i)) {
            if (isDecreeDate(next)) return i;
            outOfOrder(s, i, OutOfOrderRight::Step::allocation);
        }
    }
}

// ---- The sharing of a shortage within a group: the rule's steps ----

namespace {

// Reach r (an entry of the processing order) shares the group's shortage: a reach, not of kind 2.
bool sharesShortage(const State& s, int r) { return r > 0 && s.reachKind(r) != 2; }

// A factor that leaves its group unsettled: above 0.00001 and below 0.999.
bool unsettledFactor(float factor) { return factor > 0.00001f && factor < 0.999f; }

// Right i (diversion dv on reach r) asks for nothing when it cannot take: a canal right whose
// diversion is supplied, a reach at factor 0, a volume used up. True when its available flow changed.
bool askNothingWhenUnable(State& s, int i, int dv, int r) {
    const double available = s.availableCfs(i);
    if ((s.rightType(i) == 0 && s.divStorageCfs(dv) <= 0) || s.prorationFactor(r) <= 0) s.availableCfs(i) = 0;
    const int slot = s.rightVolumeSlot(i);
    if (slot >= 1 && s.rightVolumeLimit(i) <= s.volumeUsed(slot)) s.availableCfs(i) = 0;
    return std::bit_cast<std::uint64_t>(available) != std::bit_cast<std::uint64_t>(s.availableCfs(i));
}

// Reach r's factor from the demand accumulated down to it (all of it, and as much of it as the
// reaches could meet), both then handed on to the reach below; true when r is short of water.
// (Inlined: the accumulation's whole work, reach by reach, pass by pass.)
[[gnu::always_inline]] inline bool accumulateAt(State& s, int r, double demand, plain::ReachDemand& cumulative,
                                                plain::ReachDemand& limited) {
    cumulative(r) += demand;
    limited(r) += demand;
    const float excess = static_cast<float>(s.reachRemainingNaturalFlow(r) - limited(r));
    const bool isShort = excess < 0 && cumulative(r) > 0;
    if (isShort) {
        if (s.reachRemainingNaturalFlow(r) <= 0.1f)
            s.prorationFactor(r) = 0;
        else
            s.prorationFactor(r) = static_cast<float>(s.reachRemainingNaturalFlow(r) / cumulative(r));
        limited(r) += excess;  // now the reach's remaining flow
    } else {
        s.prorationFactor(r) = 1;
    }
    const int down = s.reachDown(r);
    if (down != 0) {
        cumulative(down) += cumulative(r);
        limited(down) += limited(r);
    }
    return isShort;
}

// After pass `passes` of the group ending at right h: the trace on from pass 21; past pass 25
// the group given up (told, the trace off). True when it gave up.
bool passLimitReached(State& s, AllocationReport& report, int passes, int h) {
    if (passes > 20) {
        if (s.control.iterationTrace <= 0) report.traceSwitched(true);
        s.control.iterationTrace = 1;
    }
    if (passes <= 25) return false;
    report.groupGaveUp(s.rightDate(h), h);
    s.control.iterationTrace = 0;
    report.traceSwitched(false);
    return true;
}

}  // namespace

namespace plain {

ReachDemand groupDemand(State& s, int g, int h, bool& availableChanged) {
    ReachDemand demand;
    for (int i = g; i <= h; ++i) {
        const int dv = allocatedDiversion(s, i);
        if (dv == 0) continue;
        const int r = s.divReach(dv);
        if (askNothingWhenUnable(s, i, dv, r)) availableChanged = true;
        demand(r) += s.availableCfs(i);
    }
    return demand;
}

void accumulateDownstream(State& s, const ReachDemand& groupDemand) {
    ReachDemand cumulative, limited;
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (sharesShortage(s, r)) accumulateAt(s, r, groupDemand(r), cumulative, limited);
    }
}

void carryFactorsUpstream(State& s) {
    for (int sweep = 1; sweep <= s.control.routingPasses; ++sweep) {
        for (int k = 1; k <= s.control.reachCount; ++k) {
            const int r = s.reachOrder(k);
            if (!sharesShortage(s, r)) continue;
            const int down = s.reachDown(r);
            if (down != 0 && s.prorationFactor(down) < s.prorationFactor(r)) s.prorationFactor(r) = s.prorationFactor(down);
        }
    }
}

bool settled(const State& s) {
    for (int r = 1; r <= s.control.reachCount; ++r)
        if (unsettledFactor(s.prorationFactor(r))) return false;
    return true;
}

void prorationFactors(State& s, int g, int h) {
    bool availableChanged = false;
    accumulateDownstream(s, groupDemand(s, g, h, availableChanged));
    carryFactorsUpstream(s);
}

bool shareGroupShortage(State& s, AllocationReport& report, int g, int h) {
    for (int r = 1; r <= s.control.reachCount; ++r) s.prorationFactor(r) = 1;
    for (int passes = 1;; ++passes) {
        prorationFactors(s, g, h);
        for (int ir = g; ir <= h; ++ir) allocateRight(s, report, ir, false);
        if (convergenceReachExhausted(s)) return true;
        if (passLimitReached(s, report, passes, h)) return false;
        if (settled(s)) return false;
    }
}

}  // namespace plain

// ---- The faster ways of the steps ----

namespace {

// The reaches that share a shortage, in processing order (the entries of the order that
// sharesShortage): the same for every group and pass of the day. Only their factors are
// worked out; every other reach keeps the factor 1 its group starts with.
struct ShareOrder {
    static constexpr int most = network::cap::reaches;
    int count = 0;
    int reach[most];
    int at[most + 1];  // by reach: its first position in the order, -1 for none
    // The factors may be handed up (handFactorsUp: every reach listed once, before the reach
    // below it): above[k] are the reaches within routingPasses reaches above reach[k].
    bool handedUp = false;
    int aboveCount[most];
    int above[most][most];
};

// The day's sharing order.
ShareOrder shareOrder(const State& s) {
    ShareOrder o;
    std::fill(std::begin(o.at), std::end(o.at), -1);
    bool listedOnce = true;
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (!sharesShortage(s, r)) continue;
        if (o.at[r] >= 0) listedOnce = false;
        o.reach[o.count] = r;
        if (o.at[r] < 0) o.at[r] = o.count;
        ++o.count;
    }
    // handing up needs every reach listed once, before the reach below it, and every reach
    // below one of the order in the order
    if (!listedOnce) return o;
    for (int k = 0; k < o.count; ++k) {
        const int down = s.reachDown(o.reach[k]);
        if (down != 0 && o.at[down] <= k) return o;
        o.aboveCount[k] = 0;
    }
    o.handedUp = true;
    for (int k = 0; k < o.count; ++k) {
        int below = k;
        for (int pass = 1; pass <= s.control.routingPasses && s.reachDown(o.reach[below]) != 0; ++pass) {
            below = o.at[s.reachDown(o.reach[below])];
            o.above[below][o.aboveCount[below]++] = o.reach[k];
        }
    }
    return o;
}

// The reaches that a pass's accumulation found short of water, by their positions in the order.
struct ShortReaches {
    int count = 0;
    int at[network::cap::reaches];
};

// As plain::accumulateDownstream, from the first reach of the order with a demand: the reaches
// before it have none accumulated (factor 1, nothing handed down). Lists the short reaches.
ShortReaches accumulateFromFirstDemand(State& s, const plain::ReachDemand& groupDemand, const ShareOrder& order) {
    ShortReaches shorts;
    int first = 0;
    while (first < order.count && groupDemand(order.reach[first]) == 0) s.prorationFactor(order.reach[first++]) = 1;
    if (first == order.count) return shorts;
    plain::ReachDemand cumulative, limited;
    for (int k = first; k < order.count; ++k)
        if (accumulateAt(s, order.reach[k], groupDemand(order.reach[k]), cumulative, limited)) shorts.at[shorts.count++] = k;
    return shorts;
}

// As plain::carryFactorsUpstream when the order is handedUp: each short reach's factor handed
// to the reaches within routingPasses reaches above it, where it is smaller.
//
// When every reach of the order stands before the reach below it, and each reach below one of
// the order is in it, sweep p gives each reach the least of its factor and its lower
// neighbour's as sweep p - 1 left them: the sweeps leave each reach the least factor of itself
// and the routingPasses reaches below it. The factors of the accumulation are 1 but for the
// reaches short of water, whose factors (0, or a remaining flow over a larger demand) are below
// 1 or at it, and none is NaN or -0: so handing each short reach's factor up to the reaches
// above it, in processing order (before any reach below hands it one), gives each reach that
// least factor, the same bits as the sweeps.
void handFactorsUp(State& s, const ShareOrder& order, const ShortReaches& shorts) {
    for (int n = 0; n < shorts.count; ++n) {
        const int k = shorts.at[n];
        const float factor = s.prorationFactor(order.reach[k]);
        for (int j = 0; j < order.aboveCount[k]; ++j) {
            float& upper = s.prorationFactor(order.above[k][j]);
            upper = std::min(upper, factor);
        }
    }
}

// As plain::settled after handFactorsUp: only the short reaches and the reaches above them can
// hold a factor other than 1 (the others of the order kept their 1 from the accumulation, those
// outside it the 1 of the group's start).
bool settledAmongShort(const State& s, const ShareOrder& order, const ShortReaches& shorts) {
    auto unsettledAt = [&](int r) { return r <= s.control.reachCount && unsettledFactor(s.prorationFactor(r)); };
    for (int n = 0; n < shorts.count; ++n) {
        const int k = shorts.at[n];
        if (unsettledAt(order.reach[k])) return false;
        for (int j = 0; j < order.aboveCount[k]; ++j)
            if (unsettledAt(order.above[k][j])) return false;
    }
    return true;
}

// What one pass's proration factors came to.
struct PassFactors {
    bool unsettled = false;  // not plain::settled
    // The pass changed a right's available flow or a factor (the factors looked at only in a
    // pass that leaves the group unsettled: the passes end after any other).
    bool changed = false;
};

// One pass's proration factors (as plain::prorationFactors), the faster steps where they apply.
PassFactors groupFactors(State& s, int g, int h, const ShareOrder& order) {
    float before[network::cap::reaches];
    std::memcpy(before, s.prorationFactor.data(), sizeof before);
    PassFactors pass;
    const plain::ReachDemand demand = plain::groupDemand(s, g, h, pass.changed);
    const ShortReaches shorts = accumulateFromFirstDemand(s, demand, order);
    if (order.handedUp) {
        handFactorsUp(s, order, shorts);
        pass.unsettled = !settledAmongShort(s, order, shorts);
    } else {
        plain::carryFactorsUpstream(s);
        pass.unsettled = !plain::settled(s);
    }
    if (pass.unsettled && !pass.changed) pass.changed = std::memcmp(before, s.prorationFactor.data(), sizeof before) != 0;
    return pass;
}

}  // namespace

void prorationFactors(State& s, int g, int h) { groupFactors(s, g, h, shareOrder(s)); }

namespace {

bool takeForRight(State& s, AllocationReport& report, int ir, bool groupOfOne);

// The traced takes of one pass, kept to be told again for the passes that repeat it.
class KeptTakes final : public AllocationReport {
public:
    void rightAllocated(const RightTake& take) override { takes.push_back(take); }
    void passRepeated(std::span<const RightTake>) override {}
    void groupGaveUp(int, int) override {}
    void traceSwitched(bool) override {}

    std::vector<RightTake> takes;
};

// As plain::shareGroupShortage, with the day's sharing order. A pass that changes nothing (no
// right's available flow, no factor, no take) hands the next pass the state it had itself:
// every later pass repeats it, down to its traced takes. Those passes are not worked out again;
// while the trace is on, the takes of one are kept and told for each. (The checks after a
// repeated pass find what they found after the pass it repeats.)
bool shareGroupShortage(State& s, AllocationReport& report, int g, int h, const ShareOrder& order) {
    for (int r = 1; r <= s.control.reachCount; ++r) s.prorationFactor(r) = 1;
    bool repeating = false;
    bool takesKept = false;
    KeptTakes kept;
    bool unsettled = false;  // after the last pass worked out (the takes change no factor)
    for (int passes = 1;; ++passes) {
        if (!repeating) {
            const PassFactors pass = groupFactors(s, g, h, order);
            bool changed = pass.changed;
            unsettled = pass.unsettled;
            for (int ir = g; ir <= h; ++ir)
                if (takeForRight(s, report, ir, false)) changed = true;
            if (convergenceReachExhausted(s)) return true;
            repeating = !changed;
        } else if (s.control.iterationTrace > 0) {
            if (!takesKept) {
                for (int ir = g; ir <= h; ++ir) takeForRight(s, kept, ir, false);
                takesKept = true;
            }
            report.passRepeated(kept.takes);
        }
        if (passLimitReached(s, report, passes, h)) return false;
        if (!unsettled) return false;
    }
}

// The flow that right ir may take under its volume limit (slot `slot`), in cfs for one day.
float volumeRoom(const State& s, int ir, int slot) {
    return (s.rightVolumeLimit(ir) - s.volumeUsed(slot)) / acreFeetPerCfsDay;
}

// What right ir on diversion dv asks for: its available flow, or less where a limit of its own
// says so (a canal right's diversion needs less, its volume leaves less room, its storage right
// is nearly full); and that limit, also where it leaves no room at all for a right that asks
// for nothing.
struct Ask {
    float flow = 0;
    TakeLimit own = TakeLimit::none;
};
Ask askOf(const State& s, int ir, int dv) {
    Ask ask{static_cast<float>(s.availableCfs(ir)), TakeLimit::none};
    auto lowerTo = [&](float bound, TakeLimit why) {
        if (bound < ask.flow) ask = {bound, why};
        else if (bound <= 0 && ask.own == TakeLimit::none) ask.own = why;
    };
    const int type = s.rightType(ir);
    if (type == 0) {
        lowerTo(s.divStorageCfs(dv), TakeLimit::canalNeed);
        const int slot = s.rightVolumeSlot(ir);
        if (slot >= 1) lowerTo(volumeRoom(s, ir, slot), TakeLimit::ownVolume);
    } else if (type > 0) {
        const float room = storageRightRoom(s, type);
        lowerTo(room, TakeLimit::storageRightFull);
        if (storageRightFull(room) && ask.own == TakeLimit::none) ask.own = TakeLimit::storageRightFull;
    }
    return ask;
}

// The trace's line of right ir on diversion dv and reach r, after its take.
void traceTake(const State& s, AllocationReport& report, int ir, int dv, int r) {
    if (s.control.iterationTrace > 0)
        report.rightAllocated({ir, s.reachRemainingNaturalFlow(r), s.divStorageCfs(dv), s.prorationFactor(r)});
}

// Right ir's take of `taken` on diversion dv and reach r, which asked for `ask`. Less than it
// asked for, the water limited it; else what it asked for did.
Take takeOf(const State& s, int ir, int dv, int r, Ask ask, float taken) {
    Take take;
    take.right = ir;
    take.remainingNaturalFlow = s.reachRemainingNaturalFlow(r);
    take.storageFlow = s.divStorageCfs(dv);
    take.prorationFactor = s.prorationFactor(r);
    take.asked = ask.flow;
    take.taken = taken;
    take.limit = taken < ask.flow ? TakeLimit::water : ask.own;
    return take;
}

// The take told to a report of every take, and its line to the trace.
void tellTake(const State& s, AllocationReport& report, int ir, int dv, int r, Ask ask, float taken) {
    traceTake(s, report, ir, dv, r);
    report.rightTook(takeOf(s, ir, dv, r, ask, taken));
}

// The take of right ir (diversion dv on reach r) from `take`, not 0, on: its limits, the
// booking and the trace, or with EveryTake the telling; true when it changed the state.
template <bool EveryTake>
bool limitAndBook(State& s, AllocationReport& report, int ir, int dv, int r, float take) {
    const int type = s.rightType(ir);
    Ask ask;
    if constexpr (EveryTake) ask = askOf(s, ir, dv);  // before the take changes it

    // The limits of the right's type; false when it takes nothing (straight to the trace).
    auto limitTake = [&]() -> bool {
        if (type == 0) take = std::min(take, s.divStorageCfs(dv));
        if (type < 0) {
            // operational: its own reach only, and what the reach carries for it
            take = std::min(take, s.reachRemainingNaturalFlow(r));
            if (take <= 0) return false;
            float avail = s.reachActualFlow(r) + s.divStorageCfs(dv);
            if (dv == s.k(13)) {
                if (s.yearOf(s.day) == 1999) {
                    const int d = s.day + s.reachDivLag(r);
                    const int t = (d >= 1 && d <= network::cap::days) ? s.dayOfYear(d) : 0;
                    if (t >= 171 && t <= 244) take = std::max(s.reachActualFlow(r) - 275, 0.0f);
                    else if (t == 170) take = std::max(s.reachActualFlow(r) - 200, 0.0f);
                }
                avail -= s.divCfs(s.k(11)) + s.divCfs(s.k(12));
            }
            if (avail < 0) avail = 0;
            take = std::min(take, avail);
            s.reachOperationalFlow(r) += take;
            return true;
        }
        // canal and storage rights: the smallest remaining flow from the reach down
        for (int rr = r; rr != 0; rr = s.reachDown(rr)) {
            take = std::min(take, s.reachRemainingNaturalFlow(rr));
            if (take <= 0) return false;
        }
        if (type == 0) {
            const int slot = s.rightVolumeSlot(ir);
            if (slot >= 1) {
                take = std::min(take, volumeRoom(s, ir, slot));
                if (take <= 0) return false;
                s.volumeUsed(slot) += take * acreFeetPerCfsDay;
            }
        } else {
            take = accrueStorage(s, ir, take);
            if (take <= 0) return false;
        }
        return true;
    };

    const float available = s.availableCfs(ir);
    const bool took = limitTake();
    if (took) {
        if (type < 0) {
            bookOnReach(s, r, ir, take);
        } else {
            for (int rr = r; rr != 0; rr = s.reachDown(rr)) bookOnReach(s, rr, ir, take);
        }
        s.availableCfs(ir) -= take;
        s.divStorageCfs(dv) -= take;
        if (type >= 0) s.reachNaturalFlowDiverted(r) += take;
    }
    if constexpr (EveryTake)
        tellTake(s, report, ir, dv, r, ask, took ? take : 0.0f);
    else
        traceTake(s, report, ir, dv, r);
    // a take that comes to nothing still counts: only a pass of no takes at all repeats itself
    return took || !sameBits(available, s.availableCfs(ir));
}

// The take of right ir (as allocateRight); true when it changed the state.
bool takeForRight(State& s, AllocationReport& report, int ir, bool groupOfOne) {
    const int dv = allocatedDiversion(s, ir);
    if (dv == 0) return false;
    const int r = s.divReach(dv);
    if (groupOfOne) s.prorationFactor(r) = 1;
    const float take = static_cast<float>(s.prorationFactor(r) * s.availableCfs(ir));
    if (report.everyTake) [[unlikely]] {
        if (take != 0) return limitAndBook<true>(s, report, ir, dv, r, take);
        tellTake(s, report, ir, dv, r, askOf(s, ir, dv), 0);
        return false;
    }
    if (take != 0) return limitAndBook<false>(s, report, ir, dv, r, take);
    traceTake(s, report, ir, dv, r);  // nothing asked: nothing changes
    return false;
}

// The rights after the group at which the convergence reach ran out, told to a report of
// every take as takes of nothing.
void tellRightsNotReached(const State& s, AllocationReport& report, int after) {
    if (!report.everyTake) return;
    for (int ir = after + 1; ir <= s.control.rightCount; ++ir) {
        const int dv = allocatedDiversion(s, ir);
        if (dv == 0) continue;
        report.rightTook(takeOf(s, ir, dv, s.divReach(dv), askOf(s, ir, dv), 0));
    }
}

}  // namespace

bool shareGroupShortage(State& s, AllocationReport& report, int g, int h) {
    return shareGroupShortage(s, report, g, h, shareOrder(s));
}

void allocateRight(State& s, AllocationReport& report, int ir, bool groupOfOne) {
    takeForRight(s, report, ir, groupOfOne);
}

void allocateRights(State& s, AllocationReport& report) {
    const ShareOrder order = shareOrder(s);
    int g = 1;
    while (g <= s.control.rightCount) {
        const int h = priorityGroupEnd(s, g);
        if (h == g) {
            allocateRight(s, report, g, true);
            if (convergenceReachExhausted(s)) return tellRightsNotReached(s, report, h);
        } else if (shareGroupShortage(s, report, g, h, order)) {
            return tellRightsNotReached(s, report, h);
        }
        g = h + 1;
    }
}

void propagateLastRight(State& s) {
    for (int pass = 1; pass <= s.control.routingPasses; ++pass) {
        for (int k = 1; k <= s.control.reachCount; ++k) {
            const int r = s.reachOrder(k);
            if (r <= 0 || s.reachKind(r) == 2) continue;
            const int down = s.reachDown(r);
            if (down != 0 && s.reachLastRight(down) < s.reachLastRight(r)) s.reachLastRight(r) = s.reachLastRight(down);
        }
    }
}

void decreeSteps(State& s) {
    const int l = s.reachLastRight(2);
    s.halvernSteps = 1;
    s.daskeSteps = 1;
    for (int i = 1; i <= l - 1; ++i) {
        if (s.rightDate(i + 1) >= s.rightDate(i)) continue;
        switch (s.rightDate(i + 1)) {
            case halvernDate: ++s.halvernSteps; break;
            case daskeDate: ++s.daskeSteps; break;
            case date1911: break;
            default: outOfOrder(s, i, OutOfOrderRight::Step::decreeSteps);
        }
    }
}

}  // namespace flowacct::engine
