// A short period worked out by hand: lead-in days, accounted days and a projected day on a
// river of two reaches with one canal each.
#include <gtest/gtest.h>

#include "tests/flowacct/RecordedAllocation.h"

#include "flowacct/engine/Day.h"
#include "flowacct/engine/NaturalFlow.h"

namespace {

using network::State;

// Reach 1 flows into reach 2; canal 1 (ALDER) takes from reach 1, canal 2 (BIRCH) from reach 2.
// Six measured days of 1 to 6 June 2011 and one projected day; every day the gauges read 100 and
// 60 cfs and the canals divert 30 and 50 cfs. No reservoirs, gains averaged over one day.
State twoReaches() {
    State s;
    s.control.diversionCount = 2;
    s.control.reachCount = 2;
    s.control.rightCount = 2;
    s.control.convergenceReach = 2;
    s.control.routingPasses = 2;
    s.control.storageRightCount = 7;
    s.control.projectedDays = 1;
    s.reportStreams(1) = 2;
    s.reportStream = 2;
    s.measuredDays = 6;
    s.firstProjectedDay = 7;
    s.lastDay = 7;
    s.reachDown(1) = 2;
    s.reachOrder(1) = 1;
    s.reachOrder(2) = 2;
    s.reachAvgDays(1) = s.reachAvgDays(2) = 1;
    for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = 3;  // no key diversion in this list
    s.divReach(1) = 1;
    s.divReach(2) = 2;
    s.divStorageRemaining(1) = s.divStorageRemaining(2) = 1000;
    // ALDER's right of 1900 for 10 cfs, BIRCH's of 1910 for 30 cfs.
    s.rightDate(1) = 19000601, s.rightAmount(1) = 10, s.rightDiv(1) = 1;
    s.rightDate(2) = 19100601, s.rightAmount(2) = 30, s.rightDiv(2) = 2;
    for (int d = 1; d <= 7; ++d) {
        s.yearOf(d) = 2011;
        s.dayOfYear(d) = 151 + d;
        s.dateKey(d) = 2011000 + 151 + d;
        s.divFlowDaily(1, d) = 30;
        s.divFlowDaily(2, d) = 50;
        if (d <= 6) s.flowDaily(1, d) = 100, s.flowDaily(2, d) = 60;
    }
    return s;
}

TEST(Period, LeadInAccountedAndProjectedDaysWorkedByHand) {
    auto state = std::make_unique<State>(twoReaches());
    State& s = *state;
    testalloc::RecordedAllocation report;
    flowacct::engine::clearGainHistory(s);
    for (s.day = 1; s.day <= s.lastDay; ++s.day) {
        flowacct::engine::prepareDay(s);
        if (s.day < 5) {
            // lead-in: gains are kept, nothing is allocated or totalled
            EXPECT_FLOAT_EQ(s.gainHistory(1, 1), 130);
            EXPECT_EQ(s.reachNaturalFlow(2), 0);
            EXPECT_EQ(s.divStorageUsedToDate(1), 0);
            continue;
        }
        flowacct::engine::accountDay(s, report);
        if (s.day == 5) {
            // Gains from the water balance: reach 1 = 100 + 30 (diverted) = 130; reach 2 =
            // 60 - 100 (inflow) + 50 = 10. Natural flow adds down the river: 130 and 140.
            EXPECT_FLOAT_EQ(s.reachGain(1), 130);
            EXPECT_FLOAT_EQ(s.reachGain(2), 10);
            EXPECT_FLOAT_EQ(s.reachNaturalFlow(1), 130);
            EXPECT_FLOAT_EQ(s.reachNaturalFlow(2), 140);
            // ALDER's 10 cfs come off both reaches (130 -> 120, 140 -> 130), BIRCH's 30 off
            // reach 2 (130 -> 100); no reach runs short, so both keep the last right, 2.
            EXPECT_FLOAT_EQ(s.reachRemainingNaturalFlow(1), 120);
            EXPECT_FLOAT_EQ(s.reachRemainingNaturalFlow(2), 100);
            EXPECT_EQ(s.reachLastRight(1), 2);
            EXPECT_EQ(s.reachLastRight(2), 2);
            EXPECT_FLOAT_EQ(s.reachNaturalFlowDiverted(1), 10);
            EXPECT_FLOAT_EQ(s.reachNaturalFlowDiverted(2), 30);
            // The canals' split: ALDER 10 natural + 20 storage, BIRCH 30 + 20; 20 cfs is
            // 20 x 1.9835 = 39.67 AF of storage each, taken off the 1000 AF remaining.
            EXPECT_FLOAT_EQ(s.divNaturalCfs(1), 10);
            EXPECT_FLOAT_EQ(s.divStorageCfs(1), 20);
            EXPECT_FLOAT_EQ(s.divNaturalCfs(2), 30);
            EXPECT_FLOAT_EQ(s.divStorageAf(2), 20 * 1.9835f);
            EXPECT_FLOAT_EQ(s.divStorageRemaining(1), 1000 - 20 * 1.9835f);
            // Stored flow = actual - remaining natural - operational: 100 - 120 and 60 - 100.
            EXPECT_FLOAT_EQ(s.reachStoredFlow(1), -20);
            EXPECT_FLOAT_EQ(s.reachStoredFlow(2), -40);
            // Day totals: natural flow diverted 40, reach diversions 80, gains 140, canal
            // diversions 80 of which 40 natural and 40 storage (79.34 AF).
            EXPECT_DOUBLE_EQ(s.dayTotal(1), 40);
            EXPECT_DOUBLE_EQ(s.dayTotal(2), 80);
            EXPECT_DOUBLE_EQ(s.dayTotal(3), 140);
            EXPECT_DOUBLE_EQ(s.dayTotal(5), 80);
            EXPECT_DOUBLE_EQ(s.dayTotal(6), 40);
            EXPECT_DOUBLE_EQ(s.dayTotal(7), 40);
            EXPECT_NEAR(s.dayTotal(8), 2 * double(20 * 1.9835f), 1e-9);
            // AF diverted to date: 30 and 50 cfs for one day.
            EXPECT_FLOAT_EQ(s.divDivertedToDate(1), 30 * 1.9835f);
        }
        if (s.day == 7) {
            // Projected: the gains of the last days are steady, so the projected gain is the
            // same 130 and 10, and the actual flows follow from them and the diversions
            // repeated from the last measured day: 130 - 30 = 100 and 100 + 10 - 50 = 60.
            EXPECT_FLOAT_EQ(s.projectedGain(1), 130);
            EXPECT_FLOAT_EQ(s.reachActualFlow(1), 100);
            EXPECT_FLOAT_EQ(s.reachActualFlow(2), 60);
            // Three accounted days of 20 cfs storage each for ALDER.
            EXPECT_NEAR(s.divStorageUsedToDate(1), 3 * (20 * 1.9835), 1e-3);
        }
    }
}

}  // namespace
