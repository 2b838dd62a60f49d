// The allocation's worked figures: one-pass shares, the pass sequence of a full user, the
// flood-control answers, the pass limit (and the repeated passes against the plain pass loop),
// and the charging of the use.
#include "storage/Allocation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/Files.h"
#include "storage/Inputs.h"

namespace storage {
namespace {

// Two users (10000001, then 13201991) with space and carryover in account r and the account's fill.
Storal twoUsers(int r, double space1, double space2, double carryover1, double carryover2, double fill) {
    Storal s;
    s.users.resize(2);
    s.user(1).userNumber = 10000001;
    s.user(2).userNumber = floodControlUser;
    s.roles.floodControlUser = 2;
    s.user(1).space[r] = space1;
    s.user(2).space[r] = space2;
    s.user(1).carryover[r] = carryover1;
    s.user(2).carryover[r] = carryover2;
    for (int a = 1; a <= accountCount; ++a) s.accounts[a].accountName = "ACCOUNT           ";
    s.accounts[r].accountFill = fill;
    s.accounts[r].accountSpace = space1 + space2;
    sumSpace(s);
    return s;
}

TEST(FillAllocation, SpaceSharesInOnePass) {
    Storal s = twoUsers(quarryGap, 100, 300, 0, 0, 200);
    const AccountTrace t = allocateAccount(s, quarryGap);
    EXPECT_EQ(t.passAmounts, std::vector<float>{200});
    EXPECT_FALSE(t.overfilled);
    EXPECT_FALSE(t.runaway);
    EXPECT_EQ(s.user(1).newFill[quarryGap], 50);
    EXPECT_EQ(s.user(2).newFill[quarryGap], 150);
}

TEST(FillAllocation, FullUserReturnsItsShareAsExcessPassByPass) {
    Storal s = twoUsers(merrivalRanch, 100, 300, 90, 0, 290);
    const AccountTrace t = allocateAccount(s, merrivalRanch);
    EXPECT_EQ(t.passAmounts, (std::vector<float>{200, 40, 10, 2.5, 0.625, 0.15625, 0.0390625}));
    EXPECT_FALSE(t.runaway);
    EXPECT_EQ(s.newFillTotal[merrivalRanch], 200);
    EXPECT_EQ(s.user(1).newFill[merrivalRanch], 10);
    EXPECT_EQ(s.user(1).storage[merrivalRanch], 100);
    EXPECT_EQ(s.user(2).newFill[merrivalRanch], 189.990234375);
    // the excess of pass 7 is not distributed
    EXPECT_EQ(s.newFillTotal[merrivalRanch] - s.user(1).newFill[merrivalRanch] - s.user(2).newFill[merrivalRanch],
              0.009765625);
}

TEST(FillAllocation, QuarryGapCarryoverIsIgnored) {
    Storal s;
    s.users.resize(1);
    s.user(1).space[quarryGap] = 100;
    s.user(1).carryover[quarryGap] = 77.7;
    s.accounts[quarryGap].accountFill = 60;
    sumSpace(s);
    allocateAccount(s, quarryGap);
    EXPECT_EQ(s.user(1).carryover[quarryGap], 0);
    EXPECT_EQ(s.user(1).storage[quarryGap], 60);
    EXPECT_EQ(s.user(1).newFill[quarryGap], 60);
}

TEST(FillAllocation, FillTheUsersCannotHoldEndsAtThePassLimitAndTheRunGoesOn) {
    Storal s = twoUsers(quarryGap, 100, 300, 0, 0, 500);
    s.accounts[quarryGap].accountName = "QUARRYGAP         ";
    const FillTrace trace = allocateFill(s);
    ASSERT_EQ(trace.size(), 5u);
    const AccountTrace& t = trace[0];
    EXPECT_EQ(t.account, quarryGap);
    EXPECT_TRUE(t.overfilled);
    EXPECT_EQ(t.fill, 500);
    EXPECT_EQ(t.spaceTotal, 400);
    EXPECT_TRUE(t.runaway);
    // pass 1 spreads 500, every later one the 100 that comes back
    std::vector<float> passes(fillPassLimit, 100);
    passes[0] = 500;
    EXPECT_EQ(t.passAmounts, passes);
    for (int r = 2; r <= accountCount; ++r) {  // the other accounts each allocate in one pass
        EXPECT_EQ(trace[r - 1].account, r);
        EXPECT_EQ(trace[r - 1].passAmounts, std::vector<float>{0});
        EXPECT_FALSE(trace[r - 1].runaway);
    }
    EXPECT_EQ(s.user(1).storage[quarryGap], 100);
    EXPECT_EQ(s.user(2).storage[quarryGap], 300);
}

// The passes of account r worked out one by one up to the pass limit: the computation that
// allocateAccount shortens once a pass repeats itself.
AccountTrace plainPasses(Storal& s, int r) {
    AccountTrace t;
    t.account = r;
    t.overfilled = s.accounts[r].accountFill > s.spaceTotal[r];
    t.fill = s.accounts[r].accountFill;
    t.spaceTotal = s.spaceTotal[r];
    double carryoverTotal = 0;
    for (const User& u : s.users) carryoverTotal += u.carryover[r];
    s.carryoverTotal[r] = carryoverTotal;
    s.newFillTotal[r] = s.accounts[r].accountFill - carryoverTotal;
    float amountLeft = static_cast<float>(s.newFillTotal[r]);
    for (int pass = 1; pass <= fillPassLimit; ++pass) {
        t.passAmounts.push_back(amountLeft);
        float excess = 0;
        for (User& u : s.users) {
            if (std::fabs(s.spaceTotal[r]) > 0.001f)
                u.newFill[r] = u.newFill[r] + u.space[r] / s.spaceTotal[r] * amountLeft;
            u.storage[r] = u.newFill[r] + u.carryover[r];
            if (u.storage[r] > u.space[r]) {
                excess = static_cast<float>(excess + u.storage[r] - u.space[r]);
                u.storage[r] = u.space[r];
                u.newFill[r] = u.space[r] - u.carryover[r];
            }
        }
        amountLeft = excess;
        if (excess <= 0.01f) return t;
    }
    t.runaway = true;
    return t;
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(FillAllocation, RepeatedPassesAreThoseOfThePlainPassLoop) {
    // random users, some with no space, some with carryover above their space, and fills from
    // a part of the space to well above it: allocations that end early, run to the limit with
    // a repeating pass, or run to the limit still changing
    std::mt19937 random(14);
    std::uniform_real_distribution<double> unit(0, 1);
    int repeated = 0, toTheLimit = 0;
    for (int k = 0; k < 300; ++k) {
        SCOPED_TRACE(k);
        Storal s;
        s.users.resize(1 + random() % 6);
        for (User& u : s.users) {
            u.space[stonyGate] = unit(random) < 0.2 ? 0 : std::round(unit(random) * 10000) / 10;
            u.carryover[stonyGate] = std::round(unit(random) * 1.2 * u.space[stonyGate]);
        }
        sumSpace(s);
        s.accounts[stonyGate].accountFill = std::round(unit(random) * 2.5 * s.spaceTotal[stonyGate]);
        Storal plain = s;
        const AccountTrace shortened = allocateAccount(s, stonyGate);
        const AccountTrace worked = plainPasses(plain, stonyGate);
        EXPECT_EQ(shortened.passAmounts, worked.passAmounts);
        EXPECT_EQ(shortened.runaway, worked.runaway);
        EXPECT_EQ(shortened.overfilled, worked.overfilled);
        EXPECT_TRUE(sameBits(s.newFillTotal[stonyGate], plain.newFillTotal[stonyGate]));
        for (int i = 1; i <= s.userCount(); ++i) {
            EXPECT_TRUE(sameBits(s.user(i).newFill[stonyGate], plain.user(i).newFill[stonyGate])) << i;
            EXPECT_TRUE(sameBits(s.user(i).storage[stonyGate], plain.user(i).storage[stonyGate])) << i;
        }
        if (worked.runaway) ++toTheLimit;
        if (worked.runaway && worked.passAmounts[fillPassLimit - 1] == worked.passAmounts[fillPassLimit - 2]) ++repeated;
    }
    EXPECT_GE(repeated, 20);  // the cases reach the shortened path
    EXPECT_GE(toTheLimit, repeated);
}

TEST(FloodControl, ReservoirHasNotFilledWhenShortByMoreThanAHundredth) {
    Storal s;
    s.accounts[merrivalRanch].accountSpace = 1000.005;
    s.accounts[merrivalRanch].accountFill = 1000;
    s.accounts[stonyGate].accountSpace = 1000.02;
    s.accounts[stonyGate].accountFill = 1000;
    EXPECT_FALSE(hasNotFilled(s, merrivalRanch));
    EXPECT_TRUE(hasNotFilled(s, stonyGate));
}

TEST(FloodControl, MerrivalRanchAnswerYesSharesTheFillBySpaceAlone) {
    Storal s = twoUsers(merrivalRanch, 100, 300, 90, 50, 200);
    merrivalFloodControl(s);
    allocateFill(s);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(s.user(i).carryover[merrivalRanch], 0);
        EXPECT_EQ(s.user(i).storage[merrivalRanch], s.user(i).newFill[merrivalRanch]);
    }
    EXPECT_EQ(s.user(1).storage[merrivalRanch], 50);
}

TEST(FloodControl, StonyGateAnswerYesSetsAsideTheFillAboveTheReducedSpace) {
    // total space 100000, less 60000 = 40000; fill 50000 leaves 10000 set aside for 13201991
    Storal s = twoUsers(stonyGate, 30000, 70000, 1000, 2000, 50000);
    stonyGateFloodControl(s);
    EXPECT_EQ(s.setAside, 10000);
    EXPECT_EQ(s.accounts[stonyGate].accountFill, 40000);
    EXPECT_EQ(s.user(1).carryover[stonyGate], 1000);
    allocateFill(s);
    // 37000 of new fill over the space 30000 and 10000: 13201991 is full at its reduced space
    // (new fill 10000 less its carryover 2000), the other user takes the rest up to 0.01
    EXPECT_NEAR(s.user(1).newFill[stonyGate], 29000, 0.01);
    EXPECT_EQ(s.user(2).newFill[stonyGate], 8000 + 10000);
    EXPECT_EQ(s.user(2).storage[stonyGate], 10000 + 10000);
    EXPECT_EQ(s.newFillTotal[stonyGate], 47000);
}

TEST(FloodControl, StonyGateAnswerYesWithoutSetAsideDropsTheCarryover) {
    Storal s = twoUsers(stonyGate, 40000, 60000, 1000, 2000, 30000);
    stonyGateFloodControl(s);
    EXPECT_EQ(s.setAside, 0);
    EXPECT_EQ(s.user(1).carryover[stonyGate], 0);
    EXPECT_EQ(s.user(2).carryover[stonyGate], 0);
    EXPECT_EQ(s.user(2).space[stonyGate], 0);
}

TEST(FloodControl, StonyGateAnswerYesIsRefusedWhenTheCutWouldMakeSpaceNegative) {
    Storal s = twoUsers(stonyGate, 40000, 59999.9, 0, 0, 30000);
    try {
        stonyGateFloodControl(s);
        FAIL();
    } catch (const Refusal& r) {
        EXPECT_NE(r.problem.message.find("13201991 HOLDS ONLY 59999.9 AF"), std::string::npos);
        EXPECT_TRUE(r.problem.pause);
    }
    EXPECT_EQ(s.user(2).space[stonyGate], 59999.9);
}

// One user after evaporation with its storage in the three reservoirs, transfer, rental pool
// and use; the use is charged.
struct UseCase {
    const char* what;
    int number;
    double quarry, merrival, stony, transfer, rentalPool;
    float used;
    float afterLoss, unusedTransfer, unusedBank, excessUsed;
    double carryover1, carryover2, carryover3;
};

TEST(UseCharging, AgainstRentalPoolTransfersAndReservoirsInTurn) {
    const UseCase cases[] = {
        // net 500, loss 4.5: the pool 200 less use 50 and loss leaves 145.5, divided by the loss factor
        {"rental pool only", 10000001, 100, 100, 100, 0, 200, 50, 495.5f, 0, 145.5f / 0.991f, 0, 100, 100, 100},
        // net 630, loss 5.67: 10 - 200 - 5.67 + 20 + 100 = -75.67, then 124.33 left in MERRIVAL RANCH
        {"into MERRIVAL RANCH", 10000002, 100, 200, 300, 20, 10, 200, 624.33f, 0, 0, 0, 0, 124.33f, 300},
        // net 30, loss 0.27: the shortfall 100.27 - 30 = 70.27 is used beyond everything
        {"beyond everything", 10000003, 10, 10, 10, 0, 0, 100, 29.73f, 0, 0, 70.27f / 0.991f, 0, 0, 0},
        // exempt from the loss: the pool 200 less use 50 leaves 150
        {"exempt", 99999050, 100, 100, 100, 0, 200, 50, 500, 0, 150 / 0.991f, 0, 100, 100, 100},
        // 13201991: exempt, and its unused bank is not divided
        {"13201991", 13201991, 100, 100, 100, 0, 200, 50, 500, 0, 150, 0, 100, 100, 100},
        // use within the transfers: 0 - 30 - 0.9 + 50 = 19.1 of the transfers unused
        {"into transfers", 10000004, 50, 0, 0, 50, 0, 30, 99.1f, 19.1f, 0, 0, 50, 0, 0},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Storal s;
        s.users.resize(1);
        User& u = s.user(1);
        u.userNumber = c.number;
        if (c.number == floodControlUser) s.roles.floodControlUser = 1;
        if (c.number == 99999050) s.roles.otherExempt[0] = 1;
        u.storage[quarryGap] = c.quarry;
        u.storage[merrivalRanch] = c.merrival;
        u.storage[stonyGate] = c.stony;
        u.transfer = c.transfer;
        u.rentalPool = c.rentalPool;
        u.storageUsed = c.used;
        netStorageAndLoss(s);
        chargeUse(s);
        EXPECT_NEAR(u.afterLoss, c.afterLoss, 1e-3);
        EXPECT_NEAR(u.loss, u.netStorage - c.afterLoss, 1e-3);
        EXPECT_NEAR(u.unusedTransfer, c.unusedTransfer, 1e-3);
        EXPECT_NEAR(u.unusedBank, c.unusedBank, 1e-3);
        EXPECT_NEAR(u.excessUsed, c.excessUsed, 1e-3);
        EXPECT_NEAR(u.carryoverOut[1], c.carryover1, 1e-3);
        EXPECT_NEAR(u.carryoverOut[2], c.carryover2, 1e-3);
        EXPECT_NEAR(u.carryoverOut[3], c.carryover3, 1e-3);
        EXPECT_FLOAT_EQ(u.balance, c.afterLoss - c.used);
    }
}

TEST(UseCharging, ClassEUseAndTheAddedUsersOfTheTwoCanals) {
    // 99999100 gets the class E users' use; 13203000 and 13209480 get the use of their parts
    auto spa = platform::InputFile::fromText("STORAL.SPA",
                                             "13201991 BIG USER\n"
                                             "10000020ECLASS E ONE\n"
                                             "99999100 CLASS E TOTAL\n"
                                             "13203000 MAIN CANAL\n"
                                             "10000021ECLASS E TWO\n"
                                             "13202995 MAIN CANAL PART\n"
                                             "13209480 OTHER CANAL\n"
                                             "13210005 OTHER PART\n");
    auto use = platform::InputFile::fromText("STORAL.USE",
                                             "10000020D2023304      12.5\n"
                                             "99999100D2023304    9999.0\n"
                                             "13203000D2023304     100.0\n"
                                             "10000021D2023304      20.0\n"
                                             "13202995D2023304       7.0\n"
                                             "13209480D2023304       1.0\n"
                                             "13210005D2023304       2.0\n");
    Storal s;
    readUsers(spa, s);
    readStorageUsed(use, s);
    EXPECT_EQ(s.classEUse, 32.5f);
    netStorageAndLoss(s);
    chargeUse(s);
    EXPECT_EQ(s.user(3).storageUsed, 32.5f);   // 99999100, its own 9999 replaced
    EXPECT_EQ(s.user(4).storageUsed, 107.0f);  // 13203000
    EXPECT_EQ(s.user(6).storageUsed, 7.0f);    // 13202995 keeps its own
    EXPECT_EQ(s.user(7).storageUsed, 3.0f);    // 13209480
    EXPECT_EQ(s.user(2).storageUsed, 12.5f);   // class E: its own use for its carryover
    // Table 5 leaves out the class E users and the two parts: 32.5 + 107 + 3
    EXPECT_EQ(s.table5.storageUsed, 142.5f);
    EXPECT_FALSE(inTable5(s, 2));
    EXPECT_FALSE(inTable5(s, 6));
    EXPECT_FALSE(inTable5(s, 8));
    EXPECT_TRUE(inTable5(s, 3));
}

}  // namespace
}  // namespace storage
