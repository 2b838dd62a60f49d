// The day's diversions, evaporation, reach flows and gains, and the natural flow, on small
// states built here.
#include "flowacct/engine/NaturalFlow.h"

#include <gtest/gtest.h>

namespace {

using flowacct::engine::canalsMeasuredTogether;
using flowacct::engine::lowerValleyRedistribution;
using flowacct::engine::naturalFlow;
using flowacct::engine::prepareDay;
using flowacct::engine::reservoirArea;
using flowacct::engine::reservoirDayValues;
using flowacct::engine::reservoirEvaporation;
using flowacct::engine::shiftGainHistory;
using flowacct::engine::smoothGains;
using network::State;

// A calendar of `days` days from day of year `firstDoy` of `year`.
void calendar(State& s, int year, int firstDoy, int days) {
    // Days are numbered from 1 and the day of year is not wrapped at a year's end, so a span must
    // fit in its year. From 199, day 2 is day of year 200.
    for (int d = 1; d <= days; ++d) {
        s.yearOf(d) = year;
        s.dayOfYear(d) = firstDoy + d - 1;
    }
}

// 40 diversions, key diversion n at position n.
State keyedState() {
    State s;
    s.control.diversionCount = 40;
    // All 33 positions lie inside the 40 diversions, so keyPos returns n itself and the tests can
    // write divCfs(n) for key diversion n. Position 41 is the empty one after the list.
    for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = n;
    return s;
}

// The day read is the day plus the lag of the diversion's reach. Day 365 with lag 1 still reads
// day 366 (3660), while day 0 and day 367 give 0 instead of a value from the nearest day.
TEST(LaggedDiversions, TheLagOfTheReachAndDaysOutsideThePeriod) {
    struct Case {
        int lag, day;
        float want;
    };
    // the series holds 10 x the day number
    const Case cases[] = {{0, 3, 30.0f}, {-1, 3, 20.0f}, {-1, 1, 0.0f}, {2, 365, 0.0f}, {1, 365, 3660.0f}};
    for (const Case& c : cases) {
        State s;
        s.control.diversionCount = 2;
        s.divReach(1) = 3;
        s.divReach(2) = 0;  // no reach: keeps a zero day's diversion
        s.reachDivLag(3) = c.lag;
        // Diversion 2 gets the same series as diversion 1, so its 0 can only come from having no
        // reach.
        for (int d = 1; d <= 366; ++d) s.divFlowDaily(1, d) = s.divFlowDaily(2, d) = 10.0f * d;
        s.day = c.day;
        flowacct::engine::laggedDiversions(s);
        EXPECT_EQ(s.divCfs(1), c.want) << "lag " << c.lag << " day " << c.day;
        EXPECT_EQ(s.divCfs(2), 0.0f);
    }
}

// The steps run in a fixed order, each on what the one before left. In the last case k1 goes 40 -
// 30 = 10, then k24 is cut from 25 to 10 and k1 ends at 0, so water is never taken out twice.
TEST(CanalsMeasuredTogether, InnerCanalLimitedByOuterAndTakenOutOfIt) {
    struct Case {
        float k1, k2, k24, wantK1, wantK2, wantK24;
    };
    const Case cases[] = {
        {40, 50, 0, 0, 40, 0},    // measured above the canal that contains it
        {40, 30, 0, 10, 30, 0},
        {40, 30, 25, 0, 30, 10},  // k24 inside what step 1 left of k1
    };
    for (const Case& c : cases) {
        State s = keyedState();
        s.divCfs(1) = c.k1;
        s.divCfs(2) = c.k2;
        s.divCfs(24) = c.k24;
        s.divCfs(3) = 20, s.divCfs(4) = 25;  // k4 inside k3
        // Key diversion 8 is set to a third of the undivided 30, which is 10, and only then is 7
        // reduced to 20. The reverse order would split an already reduced flow.
        s.divCfs(7) = 30;
        canalsMeasuredTogether(s);
        EXPECT_EQ(s.divCfs(1), c.wantK1);
        EXPECT_EQ(s.divCfs(2), c.wantK2);
        EXPECT_EQ(s.divCfs(24), c.wantK24);
        EXPECT_EQ(s.divCfs(3), 0.0f);
        EXPECT_EQ(s.divCfs(4), 20.0f);
        EXPECT_EQ(s.divCfs(8), 10.0f);
        EXPECT_EQ(s.divCfs(7), 20.0f);
    }
}

TEST(CanalsMeasuredTogether, MissingKeyDiversionKeepsTheEmptyPositionAtZero) {
    State s = keyedState();
    // Position 41 is diversionCount + 1. The third of key diversion 7, 10 cfs, is first written
    // there and then cleared by the last step; otherwise every missing key diversion would read 10
    // cfs.
    s.keyDiversion(8) = 41;  // not in the list
    s.divCfs(7) = 30;
    canalsMeasuredTogether(s);
    EXPECT_EQ(s.divCfs(41), 0.0f);
}

// Reservoir 3 (30000 AF a step) with 60000 AF: area 1.5 thousand acres.
struct EvapCase {
    const char* what;
    int doy;
    // The reading goes into reservoir 2's series, which serves reservoirs 1 to 3, and is negative
    // for evaporation. The precipitation is reservoir 3's own.
    float reading, precip;
    // wantReading is the series after the call, because a replaced reading is written back to it.
    float wantReading, wantEvapDepth, wantPrecipDepth;
};

TEST(ReservoirEvaporation, ReadingsPrecipitationAndSeason) {
    const EvapCase cases[] = {
        {"reading 0 replaced", 150, 0.0f, 0.0f, -0.175f, 0.175f, 0.0f},
        {"reading -0.6 replaced", 150, -0.6f, 0.0f, -0.175f, 0.175f, 0.0f},
        {"reading -0.3 kept", 150, -0.3f, 0.0f, -0.3f, 0.3f, 0.0f},
        {"0.09 inch ignored", 150, -0.3f, 0.09f, -0.3f, 0.3f, 0.0f},
        {"0.1 inch counted", 150, -0.3f, 0.1f, -0.3f, 0.3f, 0.1f},
        {"before 1 April", 90, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
        {"after 31 October", 305, -0.3f, 0.0f, -0.3f, 0.0f, 0.0f},
    };
    for (const EvapCase& c : cases) {
        SCOPED_TRACE(c.what);
        State s;
        s.control.reservoirCount = 3;
        // Starting one day early puts day 2 on the case's day of year and leaves day 1 to supply
        // the earlier content. The season includes both its ends, 91 and 304, so 90 and 305 are
        // the first days outside it.
        calendar(s, 2011, c.doy - 1, 3);
        s.day = 2;
        s.resEvapDaily(2, 2) = c.reading;
        s.resPrecipDaily(3, 2) = c.precip;
        // Evaporation takes its area from the content of the day before, so only day 1 is filled:
        // 60000 / 30000 = 2 selects row 3 of the table exactly.
        s.resContentDaily(3, 1) = 60000.0;
        reservoirDayValues(s);
        reservoirEvaporation(s);
        EXPECT_EQ(s.resEvapDaily(2, 2), c.wantReading);
        EXPECT_EQ(s.evapDepth(3), c.wantEvapDepth);
        // Reservoir 1 takes 0.95 of the shared reading, the others all of it.
        EXPECT_EQ(s.evapDepth(1), 0.95f * c.wantEvapDepth);
        EXPECT_EQ(s.precipDepth(3), c.wantPrecipDepth);
        float net = 0.7f * c.wantEvapDepth - c.wantPrecipDepth;
        if (net < 0) net = 0;
        // For a replaced reading the net depth is 0.7 x 0.175 = 0.1225 inch, and 1.5 x 0.1225 /
        // 0.012 = 15.31 AF, or 7.72 cfs. The tolerance covers the single precision steps of the
        // code against the double ones here.
        EXPECT_NEAR(s.reservoirEvapCfs(3), 1.5 * net / 0.012 / 1.9835, 1e-4);
    }
}

TEST(ReservoirEvaporation, TenthOfAnInchOfRainTakesATenthOffTheNetDepth) {
    State s;
    s.control.reservoirCount = 3;
    calendar(s, 2011, 200, 2);
    s.day = 2;
    s.resEvapDaily(2, 2) = -0.3f;
    s.resPrecipDaily(3, 2) = 0.1f;
    s.resContentDaily(3, 1) = 30000.0;  // area 1.2
    reservoirDayValues(s);
    reservoirEvaporation(s);
    // net 0.7 x 0.3 - 0.1 = 0.11 inch; 1.2 x 0.11 / 0.012 = 11 AF = 5.5457 cfs
    EXPECT_NEAR(s.reservoirEvapCfs(3), 5.5457, 1e-3);
}

TEST(ReservoirArea, InterpolatesAndAboveTheTableUsesTheLastInterval) {
    EXPECT_FLOAT_EQ(reservoirArea(4, 150.0), 0.0495f);     // x = 1.5 between rows 2 and 3
    // Above the table the row is held but the fraction of x is kept, so the area is 3.0 + 0.1 x
    // 0.5 and is not extrapolated.
    EXPECT_FLOAT_EQ(reservoirArea(2, 375000.0), 3.05f);    // x = 12.5: rows 10, 11, f = 0.5
    EXPECT_FLOAT_EQ(reservoirArea(1, 625000.0), 4.9f);     // x = 12.5 where rows 10, 11 agree
    EXPECT_FLOAT_EQ(reservoirArea(3, -5.0), 0.8f);         // negative content reads row 1
}

TEST(ReservoirDayValues, FirstDayOfThePeriodHasNoChangeOfContent) {
    State s;
    s.control.reservoirCount = 1;
    calendar(s, 2011, 150, 3);
    s.resContentDaily(1, 1) = 300000.0;
    s.resContentDaily(1, 2) = 300100.0;
    s.day = 1;
    reservoirDayValues(s);
    // Day 1 has no day before it, so the earlier content is copied from the day's own. A 0 there
    // would make todaysGains count all 300000 AF as one day's storage gain, about 151000 cfs.
    EXPECT_EQ(s.reservoirContentPair(1, 1), 300000.0);
    EXPECT_EQ(s.reservoirContentPair(1, 2), 300000.0);
    s.day = 2;
    reservoirDayValues(s);
    EXPECT_EQ(s.reservoirContentPair(1, 1), 300000.0);
    EXPECT_EQ(s.reservoirContentPair(1, 2), 300100.0);
}

// The excess over the base is cut toward zero, not rounded down: -10.9 becomes -10, and 0.5 shares
// out nothing.
TEST(LowerValleyRedistribution, SharesTheTruncatedGainAboveTheBase) {
    struct Case {
        float g13;
        float wantX;
    };
    // day of year 200 is month 7 of the table: base 140; g11 + g12 = 140, g13 is the rest
    const Case cases[] = {{10.9f, 10.0f}, {-10.9f, -10.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        State s;
        s.control.reachCount = 24;
        calendar(s, 2011, 200, 1);
        s.day = 1;
        s.gainHistory(11, 1) = 100.0f;
        s.gainHistory(12, 1) = 40.0f;
        s.gainHistory(13, 1) = c.g13;
        // Reaches 14 to 21 are credited to reach 11 (8 cfs in all), 22 to reach 12, and 23 and 24
        // to reach 13.
        for (int r = 14; r <= 21; ++r) s.reachActualFlow(r) = 1.0f;
        s.reachActualFlow(22) = 2.0f;
        s.reachActualFlow(23) = 3.0f;
        s.reachActualFlow(24) = 4.0f;
        s.reachActualFlow(10) = 500.0f;
        // Only the flows of reaches 11 and 12 are recomputed, so this value must survive the call.
        s.reachActualFlow(13) = 77.0f;
        s.reachTotalDiversion(11) = 50.0f;
        s.reachTotalDiversion(12) = 20.0f;
        lowerValleyRedistribution(s);
        const float x = c.wantX;
        EXPECT_EQ(s.gainHistory(11, 1), 0.23f * x + 140.0f + 8.0f);
        EXPECT_EQ(s.gainHistory(12, 1), 0.38f * x + 2.0f);
        EXPECT_EQ(s.gainHistory(13, 1), 0.39f * x + 3.0f + 4.0f);
        EXPECT_EQ(s.reachActualFlow(11), 500.0f + s.gainHistory(11, 1) - 50.0f);
        // Reach 12 starts from the new flow of reach 11. With x = 10, reach 11 is 500 + 150.3 - 50
        // = 600.3 and reach 12 is 600.3 + 5.8 - 20 = 586.1.
        EXPECT_EQ(s.reachActualFlow(12), s.reachActualFlow(11) + s.gainHistory(12, 1) - 20.0f);
        EXPECT_EQ(s.reachActualFlow(13), 77.0f);
    }
}

TEST(SmoothGains, ThreeDayAverageHoldsFiveDaysOfHistory) {
    State s;
    s.control.reachCount = 1;
    s.reachAvgDays(1) = 3;
    s.measuredDays = 10;
    for (int day = 1; day <= 7; ++day) {
        s.day = day;
        // The shift must come before today's gain is written to column 1, or yesterday's would be
        // lost, and the smoothing after it, so that the average includes today.
        shiftGainHistory(s);
        s.gainHistory(1, 1) = static_cast<float>(day);
        smoothGains(s);
    }
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(s.gainHistory(1, j), static_cast<float>(8 - j));
    // The shift keeps the larger of five days and the averaging length, here five, so nothing
    // reaches column 6.
    EXPECT_EQ(s.gainHistory(1, 6), 0.0f);
    EXPECT_FLOAT_EQ(s.averagedGain(1, 1), 6.0f);  // (7 + 6 + 5) / 3
    EXPECT_FLOAT_EQ(s.averagedGain(1, 4), 3.0f);  // three days before: (4 + 3 + 2) / 3
}

// Reach 1 (gauge 100 cfs) flows into reach 2 (gauge 150 cfs, a canal of 20 cfs): gains 100 and
// 70. Reach 1 averages five days, reach 2 one. Days 1-5 measured, day 6 projected.
State twoReaches() {
    State s;
    s.control.reachCount = 2;
    s.control.diversionCount = 1;
    // Position 2 is diversionCount + 1, the empty position, so the canal steps leave the one real
    // diversion alone.
    for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = 2;  // none in the list
    s.reachOrder(1) = 1, s.reachOrder(2) = 2;
    s.reachDown(1) = 2;
    s.reachAvgDays(1) = 5, s.reachAvgDays(2) = 1;
    s.divReach(1) = 2;
    s.measuredDays = 5, s.firstProjectedDay = 6, s.lastDay = 6;
    calendar(s, 2011, 150, 6);
    for (int d = 1; d <= 5; ++d) {
        s.flowDaily(1, d) = 100.0f;
        s.flowDaily(2, d) = 150.0f;
    }
    // The canal also needs a value on day 6, since a projected flow still has the diversion
    // subtracted.
    for (int d = 1; d <= 6; ++d) s.divFlowDaily(1, d) = 20.0f;
    return s;
}

TEST(NaturalFlow, LeadInDaysFillTheAverageThenTheTrendIsProjected) {
    State s = twoReaches();
    flowacct::engine::clearGainHistory(s);
    // The average divides by five from the first day, with zeros for days not yet seen, so a
    // steady gain of 100 climbs by 20 a day. The last value is no average: on a projected day the
    // gain stands alone.
    const float wantAvg1[] = {20, 40, 60, 80, 100, 120};
    for (int day = 1; day <= 6; ++day) {
        SCOPED_TRACE(day);
        s.day = day;
        prepareDay(s);
        EXPECT_EQ(s.averagedGain(1, 1), wantAvg1[day - 1]);
        EXPECT_EQ(s.averagedGain(2, 1), 70.0f);
        if (day < 5) {
            // reachSums clears the natural flow every day and only naturalFlow fills it, by
            // adding. It must therefore run once after each prepareDay; a second call would count
            // the gains twice.
            EXPECT_EQ(s.reachNaturalFlow(2), 0.0f);
            continue;
        }
        naturalFlow(s);
        EXPECT_EQ(s.reachGain(1), wantAvg1[day - 1]);
        EXPECT_EQ(s.reachNaturalFlow(1), wantAvg1[day - 1]);
        EXPECT_EQ(s.reachNaturalFlow(2), wantAvg1[day - 1] + 70.0f);
    }
    // day 6: 100 + (100 - 40) / 3 for reach 1, 70 for reach 2
    EXPECT_EQ(s.projectedGain(1), 120.0f);
    EXPECT_EQ(s.reachActualFlow(1), 120.0f);
    // Inflow 120 less the canal's 20 plus the projected gain of 70.
    EXPECT_EQ(s.reachActualFlow(2), 170.0f);
}

TEST(NaturalFlow, ReachLeftOutOfTheNetworkAddsNothing) {
    State s = twoReaches();
    // Kind 2 is skipped only by naturalFlow. The reach still has an actual flow, which enters
    // reach 2 as inflow, so reach 2's own gain stays 70.
    s.reachKind(1) = 2;
    for (int day = 1; day <= 5; ++day) {
        s.day = day;
        prepareDay(s);
    }
    naturalFlow(s);
    EXPECT_EQ(s.reachNaturalFlow(1), 0.0f);
    EXPECT_EQ(s.reachNaturalFlow(2), 70.0f);
}

TEST(ActualFlows, ComputedReachesAndTheReach10Supplement) {
    struct Case {
        const char* what;
        // The lag is that of reach 10's flow, and a missingDay of 0 flags no day.
        int lag10, missingDay;
        float gauge10, upstream, diversion, want;
    };
    // day of year 200: month 7, supplement 235
    const Case cases[] = {
        {"gauge present: measured", 0, 0, 300.0f, 50.0f, 10.0f, 300.0f},
        {"gauge missing: computed", 0, 2, 0.0f, 50.0f, 10.0f, 50.0f - 10.0f + 235.0f},
        {"computed, floored at 0", 0, 2, 0.0f, 50.0f, 400.0f, 0.0f},
        {"lagged: the record of the day read", 1, 3, 0.0f, 50.0f, 10.0f, 275.0f},
        {"lagged: today's flag does not count", 1, 2, 300.0f, 50.0f, 10.0f, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State s;
        s.control.reachCount = 10;
        s.control.diversionCount = 1;
        for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = 2;
        // Reach 9 has to come first, since its flow becomes the inflow from which reach 10 is
        // computed.
        s.reachOrder(1) = 9, s.reachOrder(2) = 10;
        s.reachDown(9) = 10;
        s.reachFlowLag(10) = c.lag10;
        s.divReach(1) = 10;
        s.measuredDays = 5, s.firstProjectedDay = 5, s.lastDay = 5;
        calendar(s, 2011, 199, 5);
        for (int d = 1; d <= 5; ++d) {
            s.flowDaily(9, d) = c.upstream;
            s.flowDaily(10, d) = c.gauge10;
            s.divFlowDaily(1, d) = c.diversion;
        }
        if (c.missingDay > 0) s.reach10Missing(c.missingDay) = 1;
        s.day = 2;
        // The kind of reach 10 is set from the missing flags inside this call, so the flags are
        // the way to choose it. In the floored case 50 - 400 + 235 = -115 becomes 0.
        prepareDay(s);
        EXPECT_EQ(s.reachActualFlow(10), c.want);
    }
}

}  // namespace
