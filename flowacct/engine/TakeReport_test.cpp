// The allocation's report of every take: what each right asked for, took and the limit it met,
// case by case; on random rivers, the takes told add up to what the diversions got, and telling
// them changes neither the allocation nor its trace. The season window of one right against the
// windows of the day.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "flowacct/engine/Allocation.h"
#include "tests/flowacct/RecordedAllocation.h"

namespace {

using namespace flowacct::engine;
using network::State;

// Every take, and the trace's events in order (as testalloc::RecordedAllocation has them).
struct EveryTake final : AllocationReport {
    EveryTake() { everyTake = true; }
    void rightTook(const Take& t) override { takes.push_back(t); }
    void rightAllocated(const RightTake& t) override { trace.rightAllocated(t); }
    void passRepeated(std::span<const RightTake> t) override { trace.passRepeated(t); }
    void groupGaveUp(int date, int right) override { trace.groupGaveUp(date, right); }
    void traceSwitched(bool on) override { trace.traceSwitched(on); }

    std::vector<Take> takes;
    testalloc::RecordedAllocation trace;
    const std::vector<testalloc::Event>& events = trace.events;
};

// A chain of reaches 1 -> 2 -> ... -> n, the last the convergence reach, on day 5 of 2013.
struct River {
    std::unique_ptr<State> state = std::make_unique<State>();
    State& s = *state;

    explicit River(int reaches) {
        s.control.reachCount = reaches;
        s.control.convergenceReach = reaches;
        s.control.routingPasses = reaches;
        s.control.reservoirCount = 1;
        s.control.storageRightCount = 2;
        s.storageRightReservoir(1) = s.storageRightReservoir(2) = 1;
        s.reportStreams(1) = 2;
        s.reportStream = 2;
        for (int r = 1; r <= reaches; ++r) {
            s.reachOrder(r) = r;
            s.reachDown(r) = r < reaches ? r + 1 : 0;
        }
        for (int n = 1; n <= 33; ++n) s.keyDiversion(n) = 100;  // an empty slot
        for (int d = 1; d <= 20; ++d) s.yearOf(d) = 2013, s.dayOfYear(d) = 95 + d;
        s.day = 5;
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
    void allocate(AllocationReport& report) {
        startAllocation(s);
        seasonWindows(s);
        allocateRights(s, report);
    }
};

// One right on reach 1 of two (reach 1 flows into reach 2), alone in its group.
TEST(TakeReport, EachLimitOfOneRight) {
    struct Case {
        const char* what;
        int type;
        double amount;
        float divCfs, flow1, flow2;
        float volumeLimit, volumeUsed;           // AF (limit 0: no volume slot)
        double storageAmount, storageStored;     // AF, storage right 1
        float asked, taken;
        TakeLimit limit;
    };
    const float af = acreFeetPerCfsDay;
    const Case cases[] = {
        {"all it asks for", 0, 10, 30, 100, 100, 0, 0, 0, 0, 10, 10, TakeLimit::none},
        {"its canal needs less", 0, 20, 12, 100, 100, 0, 0, 0, 0, 12, 12, TakeLimit::canalNeed},
        {"its canal needs nothing", 0, 20, 0, 100, 100, 0, 0, 0, 0, 0, 0, TakeLimit::canalNeed},
        {"its reach is short", 0, 20, 30, 5, 100, 0, 0, 0, 0, 20, 5, TakeLimit::water},
        {"the reach below is short", 0, 20, 30, 100, 4, 0, 0, 0, 0, 20, 4, TakeLimit::water},
        {"its reach is short of what its canal needs", 0, 20, 12, 5, 100, 0, 0, 0, 0, 12, 5, TakeLimit::water},
        {"its volume leaves 5 cfs", 0, 20, 30, 100, 100, 4 * af, -af, 0, 0, 5, 5, TakeLimit::ownVolume},
        {"its volume is used up", 0, 20, 30, 100, 100, 4 * af, 4 * af, 0, 0, 0, 0, TakeLimit::ownVolume},
        {"its storage right has room for 3 cfs", 1, 20, 30, 100, 100, 0, 0, 5 * af, 2 * af, 3, 3,
         TakeLimit::storageRightFull},
        {"its storage right is full", 1, 20, 30, 100, 100, 0, 0, 5 * af, 5 * af, 0, 0, TakeLimit::storageRightFull},
        {"its storage right has room", 1, 20, 30, 100, 100, 0, 0, 50 * af, 0, 20, 20, TakeLimit::none},
        {"a storage right not in use", 5, 20, 30, 100, 100, 0, 0, 0, 0, 0, 0, TakeLimit::storageRightFull},
        {"an operational right on a short reach", -1, 20, 30, 5, 100, 0, 0, 0, 0, 20, 5, TakeLimit::water},
        {"out of season", 0, 0, 30, 100, 100, 0, 0, 0, 0, 0, 0, TakeLimit::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        River n(2);
        n.s.reachNaturalFlow(1) = c.flow1;
        n.s.reachNaturalFlow(2) = c.flow2;
        n.s.reachActualFlow(1) = 100;
        const int i = n.right(19000101, c.amount, n.diversion(1, c.divCfs), c.type);
        if (c.volumeLimit > 0) {
            n.s.rightVolumeSlot(i) = 1;
            n.s.rightVolumeLimit(i) = c.volumeLimit;
            n.s.volumeUsed(1) = c.volumeUsed;
        }
        n.s.storageRightAmount(1) = c.storageAmount;
        n.s.storageRightStored(1) = c.storageStored;
        EveryTake report;
        n.allocate(report);
        ASSERT_EQ(report.takes.size(), 1u);
        const Take& t = report.takes[0];
        EXPECT_EQ(t.right, i);
        EXPECT_NEAR(t.asked, c.asked, 1e-5);
        EXPECT_NEAR(t.taken, c.taken, 1e-5);
        EXPECT_EQ(t.limit, c.limit) << takeLimitName(t.limit);
        EXPECT_FLOAT_EQ(t.taken, c.divCfs - n.s.divStorageCfs(1));  // what the diversion got
        EXPECT_TRUE(report.events.empty());  // the trace is off: no line of it
    }
}

// Two rights of one date share a short reach; a junior right after the convergence reach ran
// out is told as a take of nothing, and so is a canal right whose canal needs nothing.
TEST(TakeReport, SharedShortageAndRightsNotReached) {
    River n(1);
    n.s.reachNaturalFlow(1) = 15;
    const int a = n.diversion(1, 40), b = n.diversion(1, 40), c = n.diversion(1, 10), d = n.diversion(1, 0);
    n.right(18800101, 10, a);
    n.right(18800101, 20, b);
    n.right(18900101, 10, c);
    n.right(18900101, 10, d);
    EveryTake report;
    n.allocate(report);
    std::vector<float> got(5, 0);
    for (const Take& t : report.takes) {
        if (t.right <= 2) {
            EXPECT_EQ(t.limit, t.taken < t.asked ? TakeLimit::water : TakeLimit::none);
        }
        got[static_cast<std::size_t>(t.right)] += t.taken;
    }
    EXPECT_EQ(report.takes.front().limit, TakeLimit::water);  // each at its share of the 15 cfs
    EXPECT_NEAR(got[1], 5, 1e-4);
    EXPECT_NEAR(got[2], 10, 1e-4);
    ASSERT_GE(report.takes.size(), 4u);
    const Take& junior = report.takes[report.takes.size() - 2];
    const Take& idle = report.takes.back();
    EXPECT_EQ(junior.right, 3);
    EXPECT_EQ(junior.limit, TakeLimit::water);
    EXPECT_FLOAT_EQ(junior.asked, 10);
    EXPECT_FLOAT_EQ(junior.taken, 0);
    EXPECT_EQ(idle.right, 4);
    EXPECT_EQ(idle.limit, TakeLimit::canalNeed);
    EXPECT_FLOAT_EQ(idle.taken, 0);
}

// A random river of 2 to 6 reaches (each flowing into a later one) with one to five groups of
// one to four rights of a date: canals, operational and storage rights, some with a volume
// limit, on random reaches (some on none), random amounts, diversions and flows.
std::unique_ptr<River> randomRiver(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto flow = [&](float most) {
        return pick(0, 4) == 0 ? 0.0f : std::round(std::uniform_real_distribution<float>(0, most)(random) * 10) / 10;
    };
    const int reaches = pick(2, 6);
    auto n = std::make_unique<River>(reaches);
    State& s = n->s;
    for (int r = 1; r < reaches; ++r) s.reachDown(r) = pick(r + 1, reaches);
    for (int r = 1; r <= reaches; ++r) {
        s.reachNaturalFlow(r) = flow(50);
        s.reachActualFlow(r) = flow(100);
    }
    s.control.routingPasses = pick(1, reaches);
    s.control.convergenceReach = pick(1, reaches);
    s.control.iterationTrace = pick(0, 1);
    for (int k = 1; k <= 2; ++k) s.storageRightAmount(k) = flow(200), s.storageRightStored(k) = flow(200);
    int date = 18700101, slots = 0;
    for (int group = pick(1, 5); group > 0; --group, date += 10000) {
        for (int size = pick(1, 4); size > 0; --size) {
            const int div = n->diversion(pick(0, 5) == 0 ? 0 : pick(1, reaches), flow(20));
            const int kind = pick(0, 9);
            const int type = kind < 6 ? 0 : kind < 8 ? -1 : pick(1, 3);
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

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(a.data(), b.data(), sizeof(*a.data()) * static_cast<std::size_t>(a.size())) == 0;
}

TEST(TakeReport, TakesAddUpToWhatTheDiversionsGotAndChangeNothing) {
    std::mt19937 random(25);
    for (int k = 0; k < 3000; ++k) {
        SCOPED_TRACE(k);
        std::unique_ptr<River> told = randomRiver(random);
        auto plain = std::make_unique<River>(1);
        *plain->state = *told->state;
        EveryTake every;
        testalloc::RecordedAllocation trace;
        plain->allocate(trace);
        startAllocation(told->s);
        std::vector<float> storage(network::cap::diversionSlots + 1);
        for (int d = 1; d <= told->s.control.diversionCount; ++d) storage[static_cast<std::size_t>(d)] = told->s.divStorageCfs(d);
        seasonWindows(told->s);
        allocateRights(told->s, every);
        // the same allocation and the same trace as without the report of every take
        const State &a = told->s, &b = plain->s;
        EXPECT_TRUE(sameBits(a.availableCfs, b.availableCfs));
        EXPECT_TRUE(sameBits(a.divStorageCfs, b.divStorageCfs));
        EXPECT_TRUE(sameBits(a.reachRemainingNaturalFlow, b.reachRemainingNaturalFlow));
        EXPECT_TRUE(sameBits(a.reachLastRight, b.reachLastRight));
        EXPECT_TRUE(sameBits(a.volumeUsed, b.volumeUsed));
        EXPECT_TRUE(sameBits(a.storageRightStored, b.storageRightStored));
        EXPECT_EQ(every.events, trace.events);
        // each diversion's storage flow is its start less the takes told, taken in turn
        for (const Take& t : every.takes) {
            const int dv = a.rightDiv(t.right);
            ASSERT_TRUE(takesPart(a, t.right));
            storage[static_cast<std::size_t>(dv)] -= t.taken;
            EXPECT_GE(t.taken, 0);
            EXPECT_EQ(t.limit == TakeLimit::water, t.taken < t.asked) << t.right << " " << takeLimitName(t.limit);
        }
        for (int d = 1; d <= a.control.diversionCount; ++d)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(storage[static_cast<std::size_t>(d)]),
                      std::bit_cast<std::uint32_t>(a.divStorageCfs(d)))
                << "diversion " << d;
    }
}

// rightInSeason is the window seasonWindows applies: lags, windows across the new year, a
// leap year, all-year rights, a diversion without a reach.
TEST(TakeReport, RightInSeasonIsTheWindowOfTheDay) {
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int k = 0; k < 500; ++k) {
        River n(3);
        State& s = n.s;
        const int year = pick(0, 1) ? 2012 : 2013;
        for (int d = 1; d <= 20; ++d) s.yearOf(d) = year, s.dayOfYear(d) = pick(1, 365);
        s.day = pick(5, 15);
        for (int r = 1; r <= 3; ++r) s.reachDivLag(r) = pick(-3, 3);
        for (int i = 0; i < 8; ++i) {
            const int right = n.right(19000101, 1 + i, n.diversion(pick(0, 3), 5));
            const bool allYear = pick(0, 4) == 0;
            s.rightSeasonStart(right) = allYear ? 0 : pick(1, 365);
            s.rightSeasonEnd(right) = allYear ? 0 : pick(1, 365);
        }
        seasonWindows(s);
        for (int i = 1; i <= s.control.rightCount; ++i)
            EXPECT_EQ(s.availableCfs(i) != 0, rightInSeason(s, i)) << k << " right " << i;
    }
}

}  // namespace
