// The return credits on states built here: the worked sharing of group 1, a canal that diverts
// nothing, the canal shared by rights 1 and 7, a group total of 0 or below, a credit right
// missing from the rights file, and the legacy build without credit rights.
#include "flowacct/engine/ReturnCredits.h"

#include <gtest/gtest.h>

namespace {

using namespace flowacct::engine;
using network::State;

constexpr double decree[8] = {3.7, 2.25, 7.65, 1.5, 0.3, 11.42, 1.03, 2.55};

// Credit right k at position k with its decree; the canals of key diversions 26..32 at
// positions 1..7 (rights 1 and 7 share the canal of key diversion 26).
State creditState(const network::Profile& p = network::currentProfile) {
    State s(p);
    for (int n = 1; n <= p.keyDiversions; ++n) s.keyDiversion(n) = network::cap::diversionSlots;
    if (p.hasReturnCredits)
        for (int n = 26; n <= 32; ++n) s.keyDiversion(n) = n - 25;
    for (int k = 1; k <= 8; ++k) {
        s.creditRight(k) = k;
        s.rightAmount(k) = decree[k - 1];
        s.availableCfs(k) = decree[k - 1];  // as the season window left it
    }
    return s;
}

float credit(const State& s, int k) { return static_cast<float>(s.availableCfs(k)); }

TEST(ReturnCredits, SharedByDiversionHeldAtDecreeAndCanal) {
    State s = creditState();
    for (int i = 1; i <= 5; ++i) s.divCfs(i) = 2;  // group 1 canals
    s.divCfs(6) = 0;                                 // right 6's canal diverts nothing
    s.divCfs(7) = 3;                                 // right 8's canal
    s.reachActualFlow(25) = 10;
    s.reachActualFlow(26) = 5;
    returnCreditCalc(s);
    // group 1: 2 each, 4 and 5 held at 1.5 and 0.3; then 8.2 among 1..3, all held at 2
    const float want[8] = {2, 2, 2, 1.5f, 0.3f, 0, 1.03f, 2.55f};
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(credit(s, k), want[k - 1]);
    }
}

TEST(ReturnCredits, ShareLeftByAHeldRightGoesToTheOthers) {
    State s = creditState();
    for (int i = 1; i <= 5; ++i) s.divCfs(i) = 2;
    s.reachActualFlow(25) = 4;  // 0.8 each; 5 held at 0.3, the other 3.7 shared by 1 to 4
    returnCreditCalc(s);
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(credit(s, k), 0.925f);
    EXPECT_EQ(credit(s, 5), 0.3f);
}

TEST(ReturnCredits, GroupTotalOfZeroOrBelowGivesNoCredit) {
    for (float total : {0.0f, -3.0f}) {
        SCOPED_TRACE(total);
        State s = creditState();
        for (int i = 1; i <= 7; ++i) s.divCfs(i) = 2;
        s.reachActualFlow(25) = total;
        s.reachActualFlow(26) = 6;
        returnCreditCalc(s);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(credit(s, k), 0);
        EXPECT_EQ(credit(s, 6), 2);
        EXPECT_EQ(credit(s, 7), 1.03f);
        EXPECT_EQ(credit(s, 8), 2);
    }
}

TEST(ReturnCredits, MissingCreditRightIsLeftOutOfItsGroup) {
    State s = creditState();
    for (int i = 1; i <= 5; ++i) s.divCfs(i) = 2;
    s.creditRight(4) = 0;  // right 4's canal still diverts 2 cfs, but counts for nobody
    s.availableCfs(4) = 9;
    s.reachActualFlow(25) = 4;  // 1 each; 5 held at 0.3, the other 3.7 shared by 1 to 3
    returnCreditCalc(s);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(credit(s, k), 3.7f / 3);
    EXPECT_EQ(credit(s, 4), 9);
    EXPECT_EQ(credit(s, 5), 0.3f);
}

TEST(ReturnCredits, LegacyBuildKeepsTheSeasonAmounts) {
    State s = creditState(network::legacyProfile);
    s.reachActualFlow(25) = 10;
    returnCreditCalc(s);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(s.availableCfs(k), decree[k - 1]);
}

}  // namespace
