// The storage-allocation computations. Values keep the precision of their names (Storal.h); a
// computation that mixes single and double is done in double and rounded once to its target.
#include "storage/Allocation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "storage/Refusals.h"

namespace storage {

// The yield is what evaporation leaves of the fill: a fill of 200 losing 10 gives a ratio of 0.95,
// which chargeEvaporation later applies to each user's storage. An account without fill gets 0
// instead of a division by zero.
void computeYields(Storal& s) {
    for (int r = 1; r <= accountCount; ++r) {
        ReservoirAccount& a = s.accounts[r];
        a.accountYield = a.accountFill - a.accountEvaporation;
        a.yieldRatio = a.accountFill > 0 ? static_cast<float>(a.accountYield / a.accountFill) : 0.0f;
    }
}

// Slots 1 to accountCount of spaceTotal hold the account sums, slot 6 the sum over all users.
// newFill has to be cleared because allocateAccount adds to it pass after pass.
void sumSpace(Storal& s) {
    s.spaceTotal = {};
    s.carryoverTotal = {};
    s.storageTotal = {};
    for (User& u : s.users) {
        u.carryover[quarryGap] = 0;  // QUARRYGAP is allocated from the fill alone
        u.userSpace = 0;
        u.hasSpace = false;
        for (int r = 1; r <= accountCount; ++r) {
            s.spaceTotal[r] += u.space[r];
            u.userSpace += u.space[r];
            u.newFill[r] = 0;
        }
        s.spaceTotal[6] += u.userSpace;
        if (u.userSpace > 0) u.hasSpace = true;
    }
}

bool hasNotFilled(const Storal& s, int r) {
    // A shortfall of 0.01 or less counts as filled, and so does a fill above the space, which
    // makes the difference negative.
    float shortOfSpace = static_cast<float>(s.accounts[r].accountSpace - s.accounts[r].accountFill);
    return shortOfSpace > 0.01f;
}

// Has to come before allocateAccount, which counts carryover against each user's space and takes
// it off the fill to be spread.
void merrivalFloodControl(Storal& s) {
    for (User& u : s.users) u.carryover[merrivalRanch] = 0;
}

void stonyGateFloodControl(Storal& s) {
    if (s.roles.floodControlUser == 0)
        throw Refusal{userNotListed(floodControlUser)};
    User& big = s.user(s.roles.floodControlUser);
    if (big.space[stonyGate] < stonyGateFloodCut)
        throw Refusal{floodCutBeyondSpace(s.roles.floodControlUser, big.space[stonyGate])};
    big.space[stonyGate] = big.space[stonyGate] - stonyGateFloodCut;
    s.spaceTotal[stonyGate] = s.spaceTotal[stonyGate] - stonyGateFloodCut;
    double& fill = s.accounts[stonyGate].accountFill;
    // With a reduced space total of 90, a fill of 97 sets aside 7 and leaves 90 to allocate;
    // allocateFill adds the 7 to the flood-control user afterwards. A fill of 80 sets aside
    // nothing, and every user's carryover in this account is dropped.
    s.setAside = fill - s.spaceTotal[stonyGate];
    if (s.setAside < 0) s.setAside = 0;
    fill = fill - s.setAside;  // only what the reduced space can hold is allocated
    if (s.setAside == 0)
        for (User& u : s.users) u.carryover[stonyGate] = 0;
}

// Spaces of 60 and 40, a fill of 90 and a carryover of 50 for the first user leave 40 to spread.
// Pass 1 gives 24 and 16; the first user is capped at 60, keeps 10 as new fill and returns 14.
// Pass 2 spreads the 14 and returns 8.4, and so on until the second user nears 30.
AccountTrace allocateAccount(Storal& s, int r) {
    const ReservoirAccount& a = s.accounts[r];
    const double spaceTotal = s.spaceTotal[r];
    AccountTrace trace;
    trace.account = r;
    trace.overfilled = a.accountFill > spaceTotal;
    trace.fill = a.accountFill;
    trace.spaceTotal = spaceTotal;

    double carryoverTotal = 0;
    for (const User& u : s.users) carryoverTotal += u.carryover[r];
    s.carryoverTotal[r] = carryoverTotal;
    s.newFillTotal[r] = a.accountFill - carryoverTotal;
    float amountLeft = static_cast<float>(s.newFillTotal[r]);

    // Every pass spreads what is left over all users by space share; what the full users
    // cannot hold comes back as the excess, the amount of the next pass.
    for (int pass = 1;; ++pass) {
        float excess = 0;
        if (pass > fillPassLimit) {
            trace.runaway = true;  // the users cannot hold the fill: the account keeps its last pass
            return trace;
        }
        trace.passAmounts.push_back(amountLeft);
        bool changed = false;
        for (User& u : s.users) {
            const double newFill = u.newFill[r];
            if (std::fabs(spaceTotal) > 0.001f) u.newFill[r] = u.newFill[r] + u.space[r] / spaceTotal * amountLeft;
            u.storage[r] = u.newFill[r] + u.carryover[r];
            if (u.storage[r] > u.space[r]) {
                excess = static_cast<float>(excess + u.storage[r] - u.space[r]);
                u.storage[r] = u.space[r];
                // Negative when the carryover alone exceeds the space, so that new fill and
                // carryover still add up to the storage.
                u.newFill[r] = u.space[r] - u.carryover[r];
            }
            if (std::bit_cast<std::uint64_t>(newFill) != std::bit_cast<std::uint64_t>(u.newFill[r])) changed = true;
        }
        // Users full at 60 and 40 under a fill of 110 show the case: pass 1 returns 10, and pass 2
        // spreads that 10 and gets it back with newFill unchanged. Bits are compared because the
        // next pass repeats exactly only from identical values.
        const bool sameAmount = std::bit_cast<std::uint32_t>(excess) == std::bit_cast<std::uint32_t>(amountLeft);
        amountLeft = excess;
        if (excess <= 0.01f) return trace;
        if (!changed && sameAmount) {
            // The pass gave every user what it had and left the amount it started with: each
            // pass up to the limit repeats it, and is not worked out again.
            trace.passAmounts.insert(trace.passAmounts.end(), static_cast<std::size_t>(fillPassLimit - pass),
                                     amountLeft);
            trace.runaway = true;
            return trace;
        }
    }
}

FillTrace allocateFill(Storal& s) {
    FillTrace trace;
    for (int r = 1; r <= accountCount; ++r) trace.push_back(allocateAccount(s, r));
    // The STONY GATE fill above the reduced space goes to 13201991 on top of its share.
    if (s.roles.floodControlUser == 0) return trace;  // a list without it is refused when read
    User& big = s.user(s.roles.floodControlUser);
    // Added after the passes, which would have capped it at the reduced space and which overwrite
    // newFillTotal; this user's storage may therefore exceed its space.
    big.newFill[stonyGate] = big.newFill[stonyGate] + s.setAside;
    big.storage[stonyGate] = big.storage[stonyGate] + s.setAside;
    s.newFillTotal[stonyGate] = s.newFillTotal[stonyGate] + s.setAside;
    return trace;
}

// Totals storage as allocated, so it has to run before chargeEvaporation scales it. The carryover
// and new-fill totals add rows already rounded to single precision.
void sumTable3(Storal& s) {
    for (int r = 1; r <= accountCount; ++r) s.storageTotal[r] = 0;
    s.table3 = Table3Totals{};
    for (User& u : s.users) {
        double carryover = 0, newFill = 0, storage = 0;
        for (int r = 1; r <= accountCount; ++r) {
            carryover += u.carryover[r];
            newFill += u.newFill[r];
            storage += u.storage[r];
            s.storageTotal[r] += u.storage[r];
        }
        u.userCarryover = static_cast<float>(carryover);
        u.userNewFill = static_cast<float>(newFill);
        u.userStorage = storage;
        s.table3.userCarryover += u.userCarryover;
        s.table3.userNewFill += u.userNewFill;
        s.table3.userStorage += u.userStorage;
    }
}

// Must run once only: a second call would scale the storage again and add the last fills again.
// Scaling comes first because a last fill has its own ratio. The last-fill slots keep their
// values, so later sums stop at stonyGate.
void chargeEvaporation(Storal& s) {
    for (User& u : s.users) {
        for (int r = 1; r <= accountCount; ++r) u.storage[r] = s.accounts[r].yieldRatio * u.storage[r];
        // from here on the reservoirs' storage includes their last fill
        u.storage[merrivalRanch] = u.storage[merrivalRanch] + u.storage[merrivalLastFill];
        u.storage[stonyGate] = u.storage[stonyGate] + u.storage[stonyGateLastFill];
    }
}

void netStorageAndLoss(Storal& s) {
    for (int r = 1; r <= stonyGate; ++r) s.storageTotal[r] = 0;
    s.table4 = Table4Totals{};
    for (int i = 1; i <= s.userCount(); ++i) {
        User& u = s.user(i);
        u.userStorage = u.storage[quarryGap] + u.storage[merrivalRanch] + u.storage[stonyGate];
        for (int r = 1; r <= stonyGate; ++r) s.storageTotal[r] += u.storage[r];
        u.netStorage = u.userStorage + u.transfer + u.rentalPool;
        // A net storage of 1000 becomes 991 with a loss of 9; an exempt user's loss is only what
        // rounding to single precision takes off.
        u.afterLoss = exemptFromLoss(s, i) ? static_cast<float>(u.netStorage)
                                           : static_cast<float>(u.netStorage * 0.991f);
        u.loss = static_cast<float>(u.netStorage - u.afterLoss);
        s.table4.userStorage += u.userStorage;
        s.table4.transfer += u.transfer;
        s.table4.rentalPool += u.rentalPool;
        s.table4.netStorage += u.netStorage;
        s.table4.afterLoss += u.afterLoss;
    }
}

// Needs afterLoss and loss from netStorageAndLoss, and must run once only, since a combined
// canal's storageUsed grows by its part's use at each call.
void chargeUse(Storal& s) {
    s.table5 = Table5Totals{};
    for (int i = 1; i <= s.userCount(); ++i) {
        User& u = s.user(i);
        for (int r = 1; r <= stonyGate; ++r) u.carryoverOut[r] = u.storage[r];
        u.unusedBank = 0;
        u.excessUsed = 0;
        if (i == s.roles.classETotalUser) u.storageUsed = s.classEUse;
        if (i == s.roles.mainCanal && s.roles.mainCanalPart != 0)
            u.storageUsed = u.storageUsed + s.user(s.roles.mainCanalPart).storageUsed;
        if (i == s.roles.otherCanal && s.roles.otherCanalPart != 0)
            u.storageUsed = u.storageUsed + s.user(s.roles.otherCanalPart).storageUsed;

        u.balance = u.afterLoss - u.storageUsed;
        u.unusedTransfer = static_cast<float>(u.transfer);
        // use and loss are charged first against the rental pool
        u.remaining = static_cast<float>(u.rentalPool - u.storageUsed - u.loss);
        bool bankUndivided = i == s.roles.floodControlUser || i == s.roles.bankUser;
        // Dividing by 0.991 turns an amount after loss back into one before it: 95 left gives
        // about 95.86.
        u.unusedBank = bankUndivided ? u.remaining : u.remaining / 0.991f;
        if (u.remaining <= 0.0001f) {
            u.unusedBank = 0;
            u.remaining = static_cast<float>(u.remaining + u.transfer);  // then the transfers
            u.unusedTransfer = u.remaining;
            if (u.remaining <= 0) {
                u.unusedTransfer = 0;
                bool charged = false;  // then QUARRYGAP, MERRIVAL RANCH, STONY GATE
                // Say 75 is still owed after the transfers, against storage of 50, 60 and 40: the
                // first reservoir drops to 0 with 25 owed, the second keeps 35, and the third
                // stays at the 40 copied into carryoverOut above.
                for (int r = 1; r <= stonyGate && !charged; ++r) {
                    u.remaining = static_cast<float>(u.remaining + u.storage[r]);
                    u.carryoverOut[r] = u.remaining;
                    if (u.remaining > 0)
                        charged = true;
                    else
                        u.carryoverOut[r] = 0;
                }
                // Reached when all three reservoirs are used up: an uncovered 10 is recorded as
                // about 10.09.
                if (!charged) u.excessUsed = -u.remaining / 0.991f;
            }
        }
        if (inTable5(s, i)) {
            Table5Totals& t = s.table5;
            t.afterLoss += u.afterLoss;
            t.storageUsed += u.storageUsed;
            t.balance += u.balance;
            t.unusedTransfer += u.unusedTransfer;
            t.unusedBank += u.unusedBank;
            t.excessUsed += u.excessUsed;
            for (int r = 1; r <= stonyGate; ++r) t.carryoverOut[r] += u.carryoverOut[r];
        }
    }
}

// Reads the totals of chargeUse, so it has to follow it. The last-fill accounts give 0 because
// chargeEvaporation merged them into their reservoirs.
float table6Carryover(const Storal& s, int r) {
    return r <= stonyGate ? static_cast<float>(s.table5.carryoverOut[r]) : 0.0f;
}

}  // namespace storage
