// The computations of the storage allocation, stage by stage in the order of the run: yields,
// space sums, the flood-control adjustments, the fill allocation, the Table 3 sums, evaporation
// and the last-fill fold, net storage and loss, the charging of the use, the Table 6 values.
#pragma once

#include <vector>

#include "storage/Storal.h"

namespace storage {

// accountYield and yieldRatio of every account.
void computeYields(Storal& s);

// userSpace, hasSpace and spaceTotal; QUARRYGAP carryover and every new fill set to zero.
void sumSpace(Storal& s);

// Whether a reservoir account has not filled: its space exceeds its fill by more than 0.01
// (the difference taken in single precision).
bool hasNotFilled(const Storal& s, int r);

// MERRIVAL RANCH failed to fill because of flood control: its carryover is dropped.
void merrivalFloodControl(Storal& s);
// STONY GATE failed to fill because of flood control: 13201991's space is cut by 60000, the
// fill above the reduced space is set aside for it, and without a set-aside the STONY GATE
// carryover is dropped. Refuses (with pause) a cut below zero space.
void stonyGateFloodControl(Storal& s);

// What the fill allocation of one account has to tell the operator.
struct AccountTrace {
    int account = 0;
    // the fill is above the users' total space (both as they stood at the start)
    bool overfilled = false;
    double fill = 0, spaceTotal = 0;
    std::vector<float> passAmounts;  // the amount left at the start of every pass
    bool runaway = false;            // ended at the pass limit with fill still left
};
// The trace of accounts 1 to 5, in order.
using FillTrace = std::vector<AccountTrace>;

// The pass limit of an account's allocation.
constexpr int fillPassLimit = 10000;

// Allocates the fill of accounts 1 to 5 by space share, pass by pass.
FillTrace allocateFill(Storal& s);
// The allocation of one account.
AccountTrace allocateAccount(Storal& s, int r);

// userCarryover, userNewFill, userStorage and the Table 3 totals.
void sumTable3(Storal& s);

// Evaporation by yield ratio, then the last-fill storage folded into its reservoir.
void chargeEvaporation(Storal& s);

// userStorage over the three reservoirs, netStorage, afterLoss, loss and the Table 4 totals.
void netStorageAndLoss(Storal& s);

// Charges each user's use against rental pool, transfers and the reservoirs; the carryover to
// the next year and the Table 5 totals.
void chargeUse(Storal& s);

// The Table 6 carryover of account r (the Table 5 total for the reservoirs, zero for the
// last-fill accounts).
float table6Carryover(const Storal& s, int r);

}  // namespace storage
