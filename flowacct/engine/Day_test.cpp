// A whole accounted day on one reach: what the two builds do differently at the start of the
// allocation, and the order of accrual, totals and the day-227 reset.
#include "flowacct/engine/Day.h"

#include <gtest/gtest.h>

#include "tests/flowacct/RecordedAllocation.h"

namespace {

using flowacct::engine::accountDay;
using network::State;

// One reach with 20 cfs of natural flow (its smoothed gain), day 5 of 2013 at `doy`.
State oneReach(const network::Profile& p, int doy) {
    State s(p);
    s.control.reachCount = 1;
    s.control.convergenceReach = 1;
    s.control.routingPasses = 1;
    s.control.reservoirCount = 3;
    s.control.storageRightCount = p.storageRights;
    s.reportStreams(1) = 2;
    s.reportStream = 2;
    s.reachOrder(1) = 1;
    s.averagedGain(1, 1) = 20;
    for (int n = 1; n <= p.keyDiversions; ++n) s.keyDiversion(n) = 100;
    s.day = 5;
    s.yearOf(5) = 2013;
    s.dayOfYear(5) = doy;
    return s;
}

TEST(AccountDay, CreditsAndKeyDiversion33OnlyInTheCurrentBuild) {
    // diversion 1 (key 26) diverts 2 cfs and also carries key diversion 33's 5 cfs; its credit
    // right dated 1800-01-02 gets 1 cfs of return credit, its ordinary right the rest
    struct Case {
        const network::Profile* profile;
        float remaining, creditLeft;
    };
    const Case cases[] = {{&network::currentProfile, 20 - 1 - 6, 0}, {&network::legacyProfile, 20 - 2, 1.7f}};
    for (const Case& c : cases) {
        State s = oneReach(*c.profile, 150);
        s.control.diversionCount = 2;
        s.divReach(1) = 1, s.divCfs(1) = 2;
        s.divReach(2) = 1, s.divCfs(2) = 5;
        s.keyDiversion(26) = 1;
        if (c.profile->keyDiversions >= 33) s.keyDiversion(33) = 2;
        s.control.rightCount = 2;
        s.rightDate(1) = 18000102, s.rightAmount(1) = 3.7, s.rightDiv(1) = 1;
        s.rightDate(2) = 19000101, s.rightAmount(2) = 10, s.rightDiv(2) = 1;
        if (c.profile->hasCreditRights) s.creditRight(1) = 1;
        s.reachActualFlow(25) = 1;  // the return-flow gauge of the first credit group
        testalloc::RecordedAllocation report;
        accountDay(s, report);
        EXPECT_FLOAT_EQ(s.reachRemainingNaturalFlow(1), c.remaining) << c.profile->version;
        EXPECT_NEAR(s.availableCfs(1), c.creditLeft, 1e-6) << c.profile->version;
    }
}

TEST(AccountDay, AccrualOfDay227CountsAsEarlyFill) {
    State s = oneReach(network::currentProfile, 227);
    s.control.diversionCount = 1;
    s.divReach(1) = 1;
    s.control.rightCount = 1;
    s.rightDate(1) = 19000101, s.rightAmount(1) = 10, s.rightDiv(1) = 1, s.rightType(1) = 1;
    s.storageRightStored(1) = 1000;
    testalloc::RecordedAllocation report;
    accountDay(s, report);
    EXPECT_FLOAT_EQ(s.reservoirAccrualCfs(2), 10);
    EXPECT_NEAR(s.yearToDate(5), 1000 + 10 * 1.9835f, 1e-3);
    EXPECT_EQ(s.storageRightStored(1), 0);
    EXPECT_EQ(s.reservoirStoredTotal(2), 0);
    EXPECT_EQ(s.dayTotal(14), 0);
    EXPECT_FLOAT_EQ(s.reachRemainingNaturalFlow(1), 10);
}

}  // namespace
