// The return credits of the eight credit rights: the flow at each return-flow gauge shared by
// its group in proportion to the canals' diversions, each right held at its decree and at its
// canal's diversion, what a held right leaves shared again among the others.
#include "flowacct/engine/ReturnCredits.h"

namespace flowacct::engine {

using network::State;

namespace {

constexpr int creditRights = 8;
// Key diversion of each credit right's canal (rights 1 and 7 share one canal).
constexpr int capacityKey[creditRights] = {26, 27, 28, 29, 30, 31, 26, 32};

struct Credits {
    float creditCapacity[creditRights + 1]{};
    float creditLimit[creditRights + 1]{};
    float creditShare[creditRights + 1]{};
    int creditOpen[creditRights + 1]{};
};

// Shares the group total t among members first..last; members without a right in the rights
// file take no part.
void shareGroup(const State& s, Credits& c, int first, int last, double t) {
    if (t <= 0) return;  // no return flow: every member keeps 0
    float previous[creditRights + 1]{};
    // Each pass settles a member or repeats the shares of the pass before, so a group of n ends
    // within n + 1 passes; the bound only guards against values that never compare equal.
    for (int pass = 0; pass <= last - first + 1; ++pass) {
        float sum = 0;  // S, the open members' capacities
        double remaining = t;  // R
        for (int k = first; k <= last; ++k) {
            if (s.creditRight(k) <= 0) continue;
            previous[k] = c.creditShare[k];
            if (c.creditOpen[k] == 1)
                sum += c.creditCapacity[k];
            else
                remaining -= c.creditShare[k];
        }
        for (int k = first; k <= last; ++k) {
            if (s.creditRight(k) <= 0 || c.creditOpen[k] != 1) continue;
            const float fraction = sum > 0 ? c.creditCapacity[k] / sum : 0.0f;
            c.creditShare[k] = static_cast<float>(remaining * fraction);
            if (c.creditShare[k] == previous[k]) c.creditOpen[k] = 0;
            if (c.creditShare[k] > c.creditLimit[k]) {
                c.creditShare[k] = c.creditLimit[k];
                c.creditOpen[k] = 0;
            }
            if (c.creditShare[k] > c.creditCapacity[k]) {
                c.creditShare[k] = c.creditCapacity[k];
                c.creditOpen[k] = 0;
            }
        }
        int open = 0;
        for (int k = first; k <= last; ++k)
            if (s.creditRight(k) > 0 && c.creditOpen[k] == 1) ++open;
        if (open == 0) return;
    }
}

}  // namespace

void returnCreditCalc(State& s) {
    if (!s.profile->hasReturnCredits) return;
    Credits c;
    for (int k = 1; k <= creditRights; ++k) {
        c.creditShare[k] = 0;
        c.creditOpen[k] = 1;
        c.creditCapacity[k] = s.divCfs(s.k(capacityKey[k - 1]));
        if (s.creditRight(k) > 0) c.creditLimit[k] = static_cast<float>(s.rightAmount(s.creditRight(k)));
    }
    shareGroup(s, c, 1, 5, s.reachActualFlow(25));
    shareGroup(s, c, 6, 8, s.reachActualFlow(26));
    for (int k = 1; k <= creditRights; ++k)
        if (s.creditRight(k) > 0) s.availableCfs(s.creditRight(k)) = c.creditShare[k];
}

}  // namespace flowacct::engine
