// The allocation's worked figures: one-pass shares, the pass sequence of a full user, the
// flood-control answers, the pass limit, and the charging of the use.
#include "storage/Allocation.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "records/Write.h"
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

int countLines(const std::string& text, std::string_view start) {
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++n;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return n;
}

TEST(FillAllocation, SpaceSharesInOnePass) {
    Storal s = twoUsers(quarryGap, 100, 300, 0, 0, 200);
    std::string console;
    std::vector<float> amounts;
    EXPECT_TRUE(allocateAccount(s, quarryGap, console, &amounts));
    EXPECT_EQ(amounts, std::vector<float>{200});
    EXPECT_EQ(console, "     1     200.0\n");
    EXPECT_EQ(s.user(1).newFill[quarryGap], 50);
    EXPECT_EQ(s.user(2).newFill[quarryGap], 150);
}

TEST(FillAllocation, FullUserReturnsItsShareAsExcessPassByPass) {
    Storal s = twoUsers(merrivalRanch, 100, 300, 90, 0, 290);
    std::string console;
    std::vector<float> amounts;
    EXPECT_TRUE(allocateAccount(s, merrivalRanch, console, &amounts));
    EXPECT_EQ(amounts, (std::vector<float>{200, 40, 10, 2.5, 0.625, 0.15625, 0.0390625}));
    EXPECT_EQ(console,
              "     1     200.0\n     2      40.0\n     3      10.0\n     4       2.5\n"
              "     5       0.6\n     6       0.2\n     7       0.0\n");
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
    std::string console;
    allocateAccount(s, quarryGap, console);
    EXPECT_EQ(s.user(1).carryover[quarryGap], 0);
    EXPECT_EQ(s.user(1).storage[quarryGap], 60);
    EXPECT_EQ(s.user(1).newFill[quarryGap], 60);
}

TEST(FillAllocation, FillTheUsersCannotHoldEndsAtThePassLimitAndTheRunGoesOn) {
    Storal s = twoUsers(quarryGap, 100, 300, 0, 0, 500);
    s.accounts[quarryGap].accountName = "QUARRYGAP         ";
    std::string console;
    allocateFill(s, console);
    EXPECT_EQ(console.rfind(" QUARRYGAP          HAS FILL =     500.0 > TOTAL SPACE =     400.0\n", 0), 0u);
    EXPECT_EQ(countLines(console, ""), 1 + 10000 + 1 + 4);  // warning, passes, RUNAWAY, other accounts
    EXPECT_NE(console.find("10000     100.0\n RUNAWAY LOOP ALLOCATING QUARRYGAP          STORAGE\n     1       0.0\n"),
              std::string::npos);
    EXPECT_EQ(countLines(console, " RUNAWAY"), 1);
    EXPECT_EQ(countLines(console, "     1"), 5);  // the other accounts each allocate in one pass
    // pass 1 spreads 500, every later one the 100 that comes back
    std::string passes = "     1     500.0\n";
    for (int pass = 2; pass <= 10000; ++pass) passes += records::format(records::Layout{"1X,I5,F10.1"}, pass, 100.0f);
    EXPECT_EQ(console.substr(console.find('\n') + 1, passes.size()), passes);
    EXPECT_EQ(s.user(1).storage[quarryGap], 100);
    EXPECT_EQ(s.user(2).storage[quarryGap], 300);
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
    std::string console;
    allocateFill(s, console);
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
    std::string console;
    allocateFill(s, console);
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
        EXPECT_NE(r.message.find("13201991 HOLDS ONLY 59999.9 AF"), std::string::npos);
        EXPECT_TRUE(r.pause);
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
