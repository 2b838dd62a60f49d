// The day loop (accountPeriod) on a period built here: what it tells and in which order, the
// same accounting as the engine's steps taken by hand, every take as an option, and the stop of
// a rights list out of order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flowacct/driver/Period.h"
#include "flowacct/engine/Day.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/engine/StorageUse.h"

namespace {

using flowacct::engine::OutOfOrderRight;
using flowacct::engine::Take;
using network::State;

// Reach 1 flows into reach 2; canal 1 takes from reach 1 under a right of 1900 (10 cfs), canal
// 2 from reach 2 under one of 1910 (30 cfs). Six measured days (1 to 6 June 2011) and one
// projected day; the gauges read 100 and 60 cfs, the canals divert 30 and 50 cfs.
std::unique_ptr<State> twoReaches() {
    auto state = std::make_unique<State>();
    State& s = *state;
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
    flowacct::engine::clearGainHistory(s);
    return state;
}

// What the loop told, one line per event.
struct Told final : flowacct::PeriodObserver {
    void dayAccounted(State& s) override {
        told.push_back("accounted " + std::to_string(s.day));
        natural.push_back(s.reachNaturalFlow(2));
    }
    void dayEnded(State& s, bool ruleApplied) override {
        told.push_back("ended " + std::to_string(s.day) + (ruleApplied ? " rule" : ""));
    }
    void stopped(State& s, const OutOfOrderRight& r) override {
        told.push_back("stopped " + std::to_string(s.day) + " " + std::to_string(r.date) + " after " +
                       std::to_string(r.followingDate));
    }
    void rightTook(const Take& t) override {
        told.push_back("take " + std::to_string(t.right) + " " + std::to_string(static_cast<int>(t.taken)));
    }
    std::vector<std::string> told;
    std::vector<float> natural;
};

TEST(DayLoop, TellsEachAccountedDayAfterTheLeadInAsTheEngineStepsAccountIt) {
    struct Case {
        const char* what;
        bool everyTake;
        std::vector<std::string> told;
    };
    const std::vector<std::string> days = {"accounted 5", "ended 5", "accounted 6", "ended 6", "accounted 7", "ended 7"};
    std::vector<std::string> withTakes;
    for (int d = 5; d <= 7; ++d) {
        withTakes.insert(withTakes.end(), {"take 1 10", "take 2 30", "accounted " + std::to_string(d),
                                           "ended " + std::to_string(d)});
    }
    const Case cases[] = {{"the days only", false, days}, {"every take too", true, withTakes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = twoReaches();
        Told observer;
        const flowacct::PeriodEnd end = flowacct::accountPeriod(*state, observer, {c.everyTake});
        EXPECT_FALSE(end.outOfOrder);
        EXPECT_EQ(end.day, 7);
        EXPECT_EQ(observer.told, c.told);

        // the same state as the engine's steps by hand
        auto hand = twoReaches();
        State& s = *hand;
        struct Quiet final : flowacct::PeriodObserver {
        } quiet;
        for (s.day = 1; s.day <= s.lastDay; ++s.day) {
            flowacct::engine::prepareDay(s);
            if (s.day < 5) continue;
            flowacct::engine::accountDay(s, quiet);
            flowacct::engine::endOfDayStorageRule(s);
        }
        EXPECT_EQ(state->day, s.day);
        EXPECT_EQ(std::memcmp(state->divStorageUsedToDate.data(), s.divStorageUsedToDate.data(),
                              sizeof(*s.divStorageUsedToDate.data()) * s.divStorageUsedToDate.size()),
                  0);
        EXPECT_EQ(state->dayTotal(8), s.dayTotal(8));
        EXPECT_EQ(state->reachRemainingNaturalFlow(2), s.reachRemainingNaturalFlow(2));
        // the day's natural flow is there when the day is told (130 + 10 on reach 2)
        EXPECT_EQ(observer.natural, (std::vector<float>{140, 140, 140}));
    }
}

TEST(DayLoop, RightsOutOfOrderEndThePeriodOnTheirDay) {
    auto state = twoReaches();
    state->rightDate(2) = 18900601;  // below the right before it, and no decree date
    Told observer;
    const flowacct::PeriodEnd end = flowacct::accountPeriod(*state, observer);
    ASSERT_TRUE(end.outOfOrder);
    EXPECT_EQ(end.outOfOrder->date, 18900601);
    EXPECT_EQ(end.outOfOrder->followingDate, 19000601);
    EXPECT_EQ(end.day, 5);
    EXPECT_EQ(state->day, 5);
    EXPECT_EQ(observer.told, (std::vector<std::string>{"stopped 5 18900601 after 19000601"}));
}

}  // namespace
