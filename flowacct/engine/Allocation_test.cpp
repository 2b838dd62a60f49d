// The priority allocation on small networks built here: sharing within a group, protection of
// the reaches below, operational rights, season windows, volume limits, the convergence reach,
// the pass limit, the last right and the decree steps, and the rights out of order; on random
// the sharing's steps as the rule states them; on random rivers, the passes of a group and one
// pass's factors against those steps.
#include "flowacct/engine/Allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/flowacct/RecordedAllocation.h"

namespace {

using namespace flowacct::engine;
using network::State;
using testalloc::Event;
using testalloc::gaveUpEvent;
using testalloc::RecordedAllocation;
using testalloc::takeEvent;
using testalloc::traceEvent;

constexpr int unusedSlot = 100;  // every key diversion points at an empty diversion slot

// A chain of reaches 1 -> 2 -> ... -> n (processing order 1..n), the last the convergence
// reach; day 5 of a run in 2013 from day of year 100.
struct Net {
    State s;
    RecordedAllocation report;

    explicit Net(int reaches) {
        s.control.reachCount = reaches;
        s.control.convergenceReach = reaches;
        s.control.routingPasses = reaches;
        s.reportStreams(1) = 2;
        s.reportStream = 2;
        for (int r = 1; r <= reaches; ++r) {
            s.reachOrder(r) = r;
            s.reachDown(r) = r < reaches ? r + 1 : 0;
        }
        for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = unusedSlot;
        for (int d = 1; d <= 20; ++d) {
            s.yearOf(d) = 2013;
            s.dayOfYear(d) = 95 + d;
        }
        s.day = 5;
    }
    // Natural flow of each reach, upstream first.
    void natural(std::initializer_list<float> flows) {
        int r = 1;
        for (float f : flows) s.reachNaturalFlow(r++) = f;
    }
    int diversion(int reach, float cfs) {
        const int i = ++s.control.diversionCount;
        s.divReach(i) = reach;
        s.divCfs(i) = cfs;
        return i;
    }
    int right(int date, double amount, int div, int type = 0) {
        const int i = ++s.control.rightCount;
        s.rightDate(i) = date;
        s.rightAmount(i) = amount;
        s.rightDiv(i) = div;
        s.rightType(i) = type;
        return i;
    }
    void allocate() {
        startAllocation(s);
        seasonWindows(s);
        allocateRights(s, report);
    }
    // Natural flow that diversion i got today.
    float took(int i) const { return s.divCfs(i) - s.divStorageCfs(i); }
};

TEST(PriorityAllocation, EqualDateRightsShareAShortage) {
    // 6 and 4 cfs on reach 1 with 5 cfs of natural flow; reach 2 below has plenty.
    Net n(2);
    n.natural({5, 20});
    n.s.control.iterationTrace = 1;
    const int a = n.diversion(1, 6), b = n.diversion(1, 4);
    n.right(19000101, 6, a);
    n.right(19000101, 4, b);
    n.right(19100101, 4, n.diversion(2, 0));  // a canal below that diverts nothing
    n.allocate();
    EXPECT_FLOAT_EQ(n.took(a), 3);
    EXPECT_FLOAT_EQ(n.took(b), 2);
    EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(1), 0);
    EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(2), 15);
    EXPECT_EQ(n.s.reachLastRight(1), 2);
    EXPECT_EQ(n.s.reachLastRight(2), 3);  // rightCount: never ran out
    EXPECT_FLOAT_EQ(n.s.reachNaturalFlowDiverted(1), 5);
    // pass 1 shares at 0.5, pass 2 finds the factor 0 and the group ends: two traced takes
    // each, then one for the junior right
    ASSERT_EQ(n.report.events.size(), 5u);
    EXPECT_EQ(n.report.events[0], takeEvent(1, 2, 3, 0.5f));  // reach 1 keeps 2 cfs, canal a wants 3 more
    EXPECT_EQ(n.report.events[1], takeEvent(2, 0, 2, 0.5f));
    EXPECT_FLOAT_EQ(n.s.prorationFactor(1), 0);
}

TEST(PriorityAllocation, RightLimitedByTheShortestReachBelowIt) {
    // reaches 1 -> 2 -> 3; reach 2 loses water, so only 4 cfs pass it
    struct Case {
        double senior;
        float wantSenior, wantJunior;
    };
    const Case cases[] = {{8, 4, 0}, {3, 3, 1}};
    for (const Case& c : cases) {
        Net n(3);
        n.natural({10, 4, 20});
        const int up = n.diversion(1, 10), down = n.diversion(3, 10);
        n.right(18800101, c.senior, up);
        n.right(18900101, 5, up);
        n.right(18950101, 5, down);
        n.allocate();
        EXPECT_FLOAT_EQ(n.took(up), c.wantSenior + c.wantJunior);
        EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(2), 0);
        EXPECT_EQ(n.s.reachLastRight(2), c.senior > 4 ? 1 : 2);
        EXPECT_FLOAT_EQ(n.took(down), 5);  // reach 3 still has flow for its own right
        propagateLastRight(n.s);
        EXPECT_EQ(n.s.reachLastRight(1), n.s.reachLastRight(2));
        EXPECT_EQ(n.s.reachLastRight(3), 3);
    }
}

TEST(PriorityAllocation, CanalThatDivertsNothingTakesNothing) {
    Net n(1);
    n.natural({50});
    const int a = n.diversion(1, 0);
    n.right(19000101, 10, a);
    n.allocate();
    EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(1), 50);
}

TEST(PriorityAllocation, OperationalRightsTakeOnlyFromTheirOwnReach) {
    struct Case {
        const char* what;
        int year, dayOfYear;
        double amount;
        float actual, div, k11k12;
        bool k13;
        float want;
    };
    const Case cases[] = {
        {"limited by the decree", 2013, 150, 8, 50, 5, 0, false, 8},
        {"limited by the remaining natural flow", 2013, 150, 40, 50, 5, 0, false, 10},
        {"limited by actual flow plus canal", 2013, 150, 8, 1, 2, 0, false, 3},
        {"another canal: k11 and k12 not subtracted", 2013, 150, 8, 4, 2, 3, false, 6},
        {"key diversion 13: less k11 and k12", 2013, 150, 8, 4, 2, 3, true, 3},
        {"1999, days 171 to 244: actual flow less 275", 1999, 200, 8, 280, 2, 0, true, 5},
        {"1999, day 170: actual flow less 200", 1999, 170, 8, 203, 2, 0, true, 3},
        {"1999, no water above 275", 1999, 244, 8, 270, 2, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net n(2);
        n.natural({10, 30});
        n.s.reachActualFlow(1) = c.actual;
        n.s.yearOf(5) = c.year;
        n.s.dayOfYear(5) = c.dayOfYear;
        const int a = n.diversion(1, c.div);
        n.s.keyDiversion(11) = n.diversion(1, c.k11k12);
        if (c.k13) n.s.keyDiversion(13) = a;
        n.right(19000101, c.amount, a, -2);
        n.allocate();
        EXPECT_FLOAT_EQ(n.s.reachOperationalFlow(1), c.want);
        EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(1), 10 - c.want);
        EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(2), 30);  // never reduced below
        EXPECT_FLOAT_EQ(n.s.reachNaturalFlowDiverted(1), 0);
    }
}

TEST(PriorityAllocation, TakeMarksTheLastRightOnlyWhereItWasBooked) {
    // reach 2 below starts with no natural flow; an operational right above exhausts reach 1
    Net n(2);
    n.natural({5, 0});
    n.s.control.convergenceReach = 1;
    n.s.reachActualFlow(1) = 50;
    const int a = n.diversion(1, 0);
    n.right(18800101, 8, a, -2);
    n.right(18900101, 8, a, -2);
    n.allocate();
    EXPECT_EQ(n.s.reachLastRight(1), 1);
    EXPECT_EQ(n.s.reachLastRight(2), 2);  // rightCount: no take was booked on it
}

TEST(SeasonWindows, AcrossTheNewYear) {
    struct Case {
        int start, end, doy;
        bool in;
    };
    const Case cases[] = {{300, 60, 10, true},  {300, 60, 320, true}, {300, 60, 100, false},
                          {300, 60, 60, true},  {300, 60, 61, false}, {100, 200, 99, false},
                          {100, 200, 200, true}, {0, 0, 5, true},     {0, 200, 201, false}};
    for (const Case& c : cases) EXPECT_EQ(inSeason(c.start, c.end, c.doy), c.in) << c.start << ".." << c.end << " " << c.doy;

    // with the reach's diversion lag, on the non-leap day of year of the lagged day
    Net n(1);
    n.natural({50});
    n.s.yearOf(5) = 2012;
    n.s.dayOfYear(3) = 61;  // leap year: non-leap day 60, the season's last day
    n.s.dayOfYear(4) = 62;
    n.s.reachDivLag(1) = -2;
    const int a = n.diversion(1, 10);
    n.right(19000101, 7, a);
    n.s.rightSeasonStart(1) = 300;
    n.s.rightSeasonEnd(1) = 60;
    seasonWindows(n.s);
    EXPECT_EQ(n.s.availableCfs(1), 7);
    n.s.reachDivLag(1) = -1;
    seasonWindows(n.s);
    EXPECT_EQ(n.s.availableCfs(1), 0);
}

TEST(PriorityAllocation, VolumeLimitedRightStopsAcrossDays) {
    Net n(1);
    n.natural({50});
    const int a = n.diversion(1, 10);
    n.right(19000101, 1, a);
    n.s.rightVolumeLimit(1) = 3;
    n.s.rightVolumeSlot(1) = 1;
    const float want[] = {1, (3 - 1.9835f) / 1.9835f, 0};
    for (float w : want) {
        n.allocate();
        EXPECT_NEAR(n.took(a), w, 1e-6);
    }
    EXPECT_NEAR(n.s.volumeUsed(1), 3, 1e-5);
}

TEST(PriorityAllocation, ExhaustedConvergenceReachEndsTheDay) {
    // reach 1 -> reach 2; the convergence reach is reach 1
    Net n(2);
    n.natural({5, 40});
    n.s.control.convergenceReach = 1;
    const int a = n.diversion(1, 10), b = n.diversion(2, 10);
    n.right(18800101, 10, a);
    n.right(18900101, 10, b);
    n.allocate();
    EXPECT_FLOAT_EQ(n.took(a), 5);
    EXPECT_FLOAT_EQ(n.took(b), 0);  // junior rights get nothing that day
    EXPECT_FLOAT_EQ(n.s.reachRemainingNaturalFlow(2), 35);
}

TEST(PriorityAllocation, GroupGivesUpAfter26Passes) {
    // an operational right with no water to take keeps its demand, so the canal right beside it
    // gets a smaller share on every pass and the factors never settle
    Net n(1);
    n.natural({10});
    const int op = n.diversion(1, 0), canal = n.diversion(1, 10);
    n.right(19000101, 10, op, -1);
    n.right(19000101, 10, canal);
    n.allocate();
    // passes 22 to 26 are traced (the switch goes on after pass 21), then the group gives up
    const std::vector<Event>& e = n.report.events;
    ASSERT_EQ(e.size(), 1 + 10 + 2u);
    EXPECT_EQ(e.front(), traceEvent(true));
    for (std::size_t k = 1; k <= 10; ++k) EXPECT_EQ(e[k].take.right, k % 2 == 1 ? 1 : 2) << k;
    EXPECT_EQ(e[11], gaveUpEvent(19000101, 2));
    EXPECT_EQ(e[12], traceEvent(false));
    EXPECT_EQ(n.s.control.iterationTrace, 0);
    EXPECT_EQ(n.report.repeatedPasses, 0);  // every pass changes the canal's share
    // each pass leaves 10 / (passes + 1) cfs
    EXPECT_NEAR(n.s.reachRemainingNaturalFlow(1), 10.0f / 27, 1e-4);
    EXPECT_FLOAT_EQ(n.took(canal), 10 - n.s.reachRemainingNaturalFlow(1));
}

TEST(PriorityAllocation, GroupThatStopsChangingStillTracesEveryPass) {
    // reaches 1 -> 2 -> 3, one routing pass: reach 3 is dry, so the canal right on reach 1 can
    // never take, yet its factor (5 cfs for 10 asked) stays at 0.5, out of reach of reach 3's 0.
    // From pass 3 on no pass changes anything (passes 4 to 26 repeat it), and the group runs to
    // the pass limit.
    struct Case {
        int traceFromStart;
        int tracedPasses;
        int repeatedPasses;  // told as repeating the pass before
    };
    for (const Case& c : {Case{1, 26, 23}, Case{0, 5, 5}}) {
        Net n(3);
        n.natural({5, 100, 0});
        n.s.control.convergenceReach = 2;
        n.s.control.routingPasses = 1;
        n.s.control.iterationTrace = c.traceFromStart;
        const int a = n.diversion(1, 10), b = n.diversion(2, 10);
        n.right(19000101, 10, a);
        n.right(19000101, 10, b);
        n.allocate();
        std::vector<Event> want;
        if (!c.traceFromStart) want.push_back(traceEvent(true));
        for (int p = 0; p < c.tracedPasses; ++p) {
            want.push_back(takeEvent(1, 5, 10, 0.5f));
            want.push_back(takeEvent(2, 100, 10, 0));
        }
        want.push_back(gaveUpEvent(19000101, 2));
        want.push_back(traceEvent(false));
        EXPECT_TRUE(n.report.events == want);
        EXPECT_EQ(n.report.repeatedPasses, c.repeatedPasses);
        EXPECT_FLOAT_EQ(n.took(a) + n.took(b), 0);
        EXPECT_FLOAT_EQ(n.s.availableCfs(2), 0);  // b's reach shows factor 0: it asks for nothing
    }
}

TEST(DecreeSteps, BlocksInPriorityOnReach2) {
    // dates after 1880, with 18640601 restarting twice and 18940702 once
    const int dates[] = {18700101, 18800101, 18640601, 18900101, 18640601, 19000101, 18940702, 19050101};
    struct Case {
        int lastRight, halvern, daske;
    };
    const Case cases[] = {{8, 3, 2}, {7, 3, 2}, {6, 3, 1}, {5, 3, 1}, {4, 2, 1}, {2, 1, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        Net n(2);
        for (int d : dates) n.right(d, 1, 0);
        n.s.reachLastRight(2) = c.lastRight;
        decreeSteps(n.s);
        EXPECT_EQ(n.s.halvernSteps, c.halvern) << c.lastRight;
        EXPECT_EQ(n.s.daskeSteps, c.daske) << c.lastRight;
    }
}

TEST(OutOfOrderRight, IsThrownWithTheTwoDates) {
    for (const OutOfOrderRight::Step step : {OutOfOrderRight::Step::allocation, OutOfOrderRight::Step::decreeSteps}) {
        Net n(2);
        n.natural({100, 100});
        const int a = n.diversion(1, 1);
        n.right(19000101, 1, a);
        n.right(18640601, 1, a);  // a decree date may restart lower
        n.right(19100101, 1, a);
        n.right(18990101, 1, a);
        n.s.reachLastRight(2) = 4;
        try {
            if (step == OutOfOrderRight::Step::decreeSteps)
                decreeSteps(n.s);
            else
                n.allocate();
            ADD_FAILURE() << "not thrown";
        } catch (const OutOfOrderRight& right) {
            EXPECT_EQ(right.date, 18990101);
            EXPECT_EQ(right.followingDate, 19100101);
            EXPECT_EQ(right.foundIn, step);
        }
    }
}

// ---- The sharing of a shortage step by step, and the faster steps against it ----

// One pass's steps as the rule states them, on a chain 1 -> 2 -> 3 with 8, 4 and 20 cfs asked
// (and a canal on reach 1 that diverts nothing, set to ask for nothing): reach 2 can meet 4 of
// the 12 cfs that reach it; each sweep carries a factor up by one reach.
TEST(PlainSharing, StepsOfAPass) {
    struct Case {
        const char* what;
        float reach3Flow;
        int sweeps;
        float factor1, factor2, factor3;
        bool settled;
    };
    const Case cases[] = {
        {"no sweep", 30, 0, 1, 1 / 3.0f, 1, false},
        {"one sweep: reach 1 takes reach 2's third", 30, 1, 1 / 3.0f, 1 / 3.0f, 1, false},
        {"reach 3 dry (factor 0), one sweep", 0, 1, 1 / 3.0f, 0, 0, false},
        {"reach 3 dry, two sweeps: 0 everywhere", 0, 2, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net n(3);
        n.natural({10, 4, c.reach3Flow});
        n.s.control.routingPasses = c.sweeps;
        n.right(19000101, 5, n.diversion(1, 0));
        n.right(19000101, 8, n.diversion(1, 8));
        n.right(19000101, 4, n.diversion(2, 4));
        n.right(19000101, 20, n.diversion(3, 20));
        startAllocation(n.s);
        seasonWindows(n.s);
        for (int r = 1; r <= 3; ++r) n.s.prorationFactor(r) = 1;

        bool availableChanged = false;
        const plain::ReachDemand demand = plain::groupDemand(n.s, 1, 4, availableChanged);
        EXPECT_EQ(demand(1), 8);
        EXPECT_EQ(demand(2), 4);
        EXPECT_EQ(demand(3), 20);
        EXPECT_TRUE(availableChanged);
        EXPECT_EQ(n.s.availableCfs(1), 0);
        availableChanged = false;
        plain::groupDemand(n.s, 1, 4, availableChanged);
        EXPECT_FALSE(availableChanged);  // asked again, nothing more to set

        plain::accumulateDownstream(n.s, demand);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(1), 1);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(2), 1 / 3.0f);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(3), c.reach3Flow > 0 ? 1 : 0);
        plain::carryFactorsUpstream(n.s);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(1), c.factor1);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(2), c.factor2);
        EXPECT_FLOAT_EQ(n.s.prorationFactor(3), c.factor3);
        EXPECT_EQ(plain::settled(n.s), c.settled);
    }
}

// A random river of 2 to 8 reaches, each flowing into a later one (a few of kind 2 or missing
// from the processing order, left out of the sharing; a sixth of the processing orders shuffled
// or with a reach listed twice; routing passes from 1 to the number of reaches), and one to six
// groups of one to five rights of equal date: canals, operational and storage rights, some with
// a volume limit, on random reaches (some on none), with random amounts, diversions and flows
// (a fifth of them 0).
std::unique_ptr<Net> randomRiver(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto flow = [&](float most) {
        return pick(0, 4) == 0 ? 0.0f : std::round(std::uniform_real_distribution<float>(0, most)(random) * 10) / 10;
    };
    const int reaches = pick(2, 8);
    auto n = std::make_unique<Net>(reaches);
    State& s = n->s;
    for (int r = 1; r < reaches; ++r) s.reachDown(r) = pick(r + 1, reaches);
    for (int r = 1; r <= reaches; ++r) {
        if (pick(0, 9) == 0) s.reachKind(r) = 2;
        if (pick(0, 14) == 0) s.reachOrder(r) = 0;  // an empty entry of the processing order
        s.reachNaturalFlow(r) = flow(50);
        s.reachActualFlow(r) = flow(100);
    }
    s.control.routingPasses = pick(1, reaches);
    // a few processing orders not from the top down, or with a reach twice
    switch (pick(0, 5)) {
        case 0: std::shuffle(&s.reachOrder(1), &s.reachOrder(1) + reaches, random); break;
        case 1: s.reachOrder(pick(1, reaches)) = pick(1, reaches); break;
    }
    s.control.convergenceReach = pick(1, reaches);
    s.control.iterationTrace = pick(0, 1);
    s.control.reservoirCount = 1;
    s.control.storageRightCount = 2;
    for (int k = 1; k <= 2; ++k) {
        s.storageRightReservoir(k) = 1;
        s.storageRightAmount(k) = flow(200);
        s.storageRightStored(k) = flow(200);
    }
    int date = 18700101, slots = 0;
    for (int group = pick(1, 6); group > 0; --group, date += 10000) {
        for (int size = pick(1, 5); size > 0; --size) {
            const int div = n->diversion(pick(0, 5) == 0 ? 0 : pick(1, reaches), flow(20));
            const int kind = pick(0, 9);
            const int type = kind < 6 ? 0 : kind < 8 ? -pick(1, 2) : pick(1, 2);
            const int i = n->right(date, flow(20), div, type);
            if (type == 0 && pick(0, 4) == 0) {
                s.rightVolumeSlot(i) = ++slots;
                s.rightVolumeLimit(i) = flow(40);
                s.volumeUsed(slots) = flow(40);
            }
        }
    }
    return n;
}

// The tables that the allocation of a group reads or writes, down to their bits.
void expectSameAllocation(const State& a, const State& b) {
    auto same = [](const auto& x, const auto& y) {
        return std::memcmp(x.data(), y.data(), sizeof(*x.data()) * static_cast<std::size_t>(x.size())) == 0;
    };
#define EXPECT_SAME_TABLE(t) EXPECT_TRUE(same(a.t, b.t)) << #t
    EXPECT_SAME_TABLE(availableCfs);
    EXPECT_SAME_TABLE(divStorageCfs);
    EXPECT_SAME_TABLE(reachRemainingNaturalFlow);
    EXPECT_SAME_TABLE(reachOperationalFlow);
    EXPECT_SAME_TABLE(reachNaturalFlowDiverted);
    EXPECT_SAME_TABLE(reachLastRight);
    EXPECT_SAME_TABLE(prorationFactor);
    EXPECT_SAME_TABLE(volumeUsed);
    EXPECT_SAME_TABLE(storageRightStored);
    EXPECT_SAME_TABLE(reservoirAccrualCfs);
#undef EXPECT_SAME_TABLE
    EXPECT_EQ(a.control.iterationTrace, b.control.iterationTrace);
}

// The passes of shareGroupShortage (a repeated pass not worked out again; the factors from the
// first reach with a demand, handed up from the short reaches, settled among them) against
// plain::shareGroupShortage.
TEST(PriorityAllocation, PassesAreThoseOfThePlainPassLoop) {
    std::mt19937 random(14);
    int gaveUp = 0, repeated = 0;
    for (int k = 0; k < 2000; ++k) {
        SCOPED_TRACE(k);
        std::unique_ptr<Net> shortened = randomRiver(random);
        auto byRule = std::make_unique<Net>(*shortened);
        for (Net* n : {shortened.get(), byRule.get()}) {
            startAllocation(n->s);
            seasonWindows(n->s);
        }
        // group by group as allocateRights takes them, state and trace compared after each
        for (int g = 1; g <= shortened->s.control.rightCount;) {
            SCOPED_TRACE(g);
            const int h = priorityGroupEnd(shortened->s, g);
            const int repeatedBefore = shortened->report.repeatedPasses;
            bool ended;
            if (h == g) {
                allocateRight(shortened->s, shortened->report, g, true);
                allocateRight(byRule->s, byRule->report, g, true);
                ended = convergenceReachExhausted(shortened->s);
            } else {
                ended = shareGroupShortage(shortened->s, shortened->report, g, h);
                EXPECT_EQ(plain::shareGroupShortage(byRule->s, byRule->report, g, h), ended);
            }
            expectSameAllocation(shortened->s, byRule->s);
            ASSERT_TRUE(shortened->report.events == byRule->report.events);
            if (!shortened->report.events.empty() && shortened->report.events.back() == traceEvent(false)) ++gaveUp;
            if (shortened->report.repeatedPasses > repeatedBefore) ++repeated;
            shortened->report.events.clear();
            byRule->report.events.clear();
            if (ended) break;
            g = h + 1;
        }
    }
    // the random rivers reach both ends of a group that does not settle
    EXPECT_GE(gaveUp, 50);
    EXPECT_GE(repeated, 50);
}

// The processing order lists every reach once, before the reach below it, and every reach
// below one of the order is in it; longest: the most reaches in a line down among them.
bool orderFromTheTop(const State& s, int& longest) {
    int position[network::cap::reaches + 1] = {};
    int at = 0;
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (r <= 0 || s.reachKind(r) == 2) continue;
        if (position[r] != 0) return false;
        position[r] = ++at;
    }
    longest = 0;
    for (int r = 1; r <= s.control.reachCount; ++r) {
        if (position[r] == 0) continue;
        int line = 1;
        for (int below = r; s.reachDown(below) != 0; below = s.reachDown(below), ++line)
            if (position[s.reachDown(below)] <= position[below]) return false;
        longest = std::max(longest, line);
    }
    return true;
}

// One pass's factors of prorationFactors against plain::prorationFactors, from random factors
// of an earlier pass, on random rivers: every shape of processing order, routing passes below
// and above the longest line of reaches.
TEST(PriorityAllocation, PassFactorsAreThoseOfThePlainPass) {
    std::mt19937 random(20);
    int fromTheTop = 0, fewerPasses = 0, outOfOrder = 0, shared = 0;
    for (int k = 0; k < 4000; ++k) {
        SCOPED_TRACE(k);
        std::unique_ptr<Net> n = randomRiver(random);
        State& s = n->s;
        startAllocation(s);
        seasonWindows(s);
        for (int r = 1; r <= s.control.reachCount; ++r) {
            const int kind = std::uniform_int_distribution<int>(0, 3)(random);
            s.prorationFactor(r) = kind == 0 ? 0.0f : kind == 1 ? 1.0f : std::uniform_real_distribution<float>(0, 1)(random);
        }
        auto byRule = std::make_unique<Net>(*n);
        // every right in one group
        prorationFactors(s, 1, s.control.rightCount);
        plain::prorationFactors(byRule->s, 1, s.control.rightCount);
        expectSameAllocation(s, byRule->s);
        int longest = 0;
        if (!orderFromTheTop(s, longest)) ++outOfOrder;
        else if (longest > s.control.routingPasses) ++fewerPasses;
        else ++fromTheTop;
        for (int r = 1; r <= s.control.reachCount; ++r)
            if (s.prorationFactor(r) > 0 && s.prorationFactor(r) < 1) {
                ++shared;
                break;
            }
    }
    EXPECT_GE(fromTheTop, 500);
    EXPECT_GE(fewerPasses, 500);
    EXPECT_GE(outOfOrder, 500);
    EXPECT_GE(shared, 1000);
}

}  // namespace
