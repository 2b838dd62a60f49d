// The reservoir storage rights: the accrual limit, the draw on storage right 4, the stored
// totals and the day-227 reset, on states built here.
#include "flowacct/engine/StorageRights.h"

#include <gtest/gtest.h>

#include "flowacct/engine/Allocation.h"

namespace {

using namespace flowacct::engine;
using network::State;

// Each case leaves a chosen room in one storage right and offers it a 10 cfs take. accrueStorage
// cuts the take to the room, and it judges fullness on the room found before the take, so a right
// that this take fills can still ask for more.
TEST(StorageAccrual, TakeLimitedToTheRoomLeft) {
    struct Case {
        const char* what;
        int type;
        double openCfsDays;
        float want;
        bool asksMore;
    };
    const Case cases[] = {
        {"0.5 cfs-day open", 1, 0.5, 0.5f, true},
        {"plenty of room", 3, 100, 10, true},
        {"0.009 cfs-day open", 1, 0.009, 0.009f, false},
        {"0.02 cfs-day open", 1, 0.02, 0.02f, true},
        {"full", 2, 0, 0, false},
        {"storage right 7 holds nothing", 7, 0, 0, false},
        {"no storage right 8", 8, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State s;
        s.control.reservoirCount = 3;
        s.control.storageRightCount = 7;
        s.rightType(1) = c.type;
        s.availableCfs(1) = 10;
        // Type 8 names no storage right, so that case reads its stored amount from right 1; with a
        // take of 0 the checks on the stored amount are skipped.
        const int k = c.type <= 7 ? c.type : 1;
        // The room is set in cfs for one day and stored in AF: 0.5 cfs-day leaves the right
        // 0.99175 AF below its volume.
        s.storageRightStored(k) = s.storageRightAmount(k) - c.openCfsDays * 1.9835f;
        const double before = s.storageRightStored(k);
        const float take = accrueStorage(s, 1, 10);
        EXPECT_NEAR(take, c.want, 1e-3);
        // With 0.5 open the take fills the right, yet availableCfs stays at 10 because 0.5 was
        // above the 0.01 limit; with 0.009 open the take still goes through but the request is
        // cleared.
        EXPECT_EQ(s.availableCfs(1) > 0, c.asksMore);
        if (take > 0) {
            EXPECT_NEAR(s.storageRightStored(k) - before, take * 1.9835, 1e-3);
            EXPECT_FLOAT_EQ(s.reservoirAccrualCfs(s.storageRightReservoir(k)), take);
        }
    }
}

// Type 4 lies past the count of 3, so accrueStorage clears the request and returns before it books
// anything to a storage right or a reservoir.
TEST(StorageAccrual, RightBeyondTheRightsInUseTakesNothing) {
    State s;
    s.control.storageRightCount = 3;
    s.rightType(1) = 4;
    s.availableCfs(1) = 10;
    EXPECT_LE(accrueStorage(s, 1, 10), 0);
    EXPECT_EQ(s.availableCfs(1), 0);
    EXPECT_EQ(s.storageRightStored(4), 0);
}

TEST(DrawOnStorageRight4, OutsideJulyToOctoberWhileNotFull) {
    struct Case {
        int year, doy;
        double open;  // AF
        bool legacy;
        double want;  // AF drawn
    };
    // Both amounts are AF for one day: 3 cfs of key diversions 11 and 12 give 5.9505, and the 4
    // cfs of key diversion 25 raise that to 13.8845.
    const float cfs = (1 + 2) * 1.9835f;
    const float cfs3 = (1 + 2 + 4) * 1.9835f;
    // The dates stand on both sides of each edge of the closed window, days 183 to 304. In 2012
    // day 183 counts as 182 once the leap day is taken out, so it still draws, and day 184 is the
    // first that does not.
    const Case cases[] = {
        {2013, 182, 100, false, cfs3},  // 1 July
        {2013, 183, 100, false, 0},     // 2 July
        {2013, 304, 100, false, 0},
        {2013, 305, 100, false, cfs3},  // 1 November
        {2012, 183, 100, false, cfs3},  // leap year: 1 July is day 183
        {2012, 184, 100, false, 0},
        {2013, 10, 0.019, false, 0},    // full
        {2013, 10, 0.03, false, cfs3},
        {2013, 10, 100, true, cfs},     // the legacy build draws two diversions
    };
    for (const Case& c : cases) {
        State s(c.legacy ? network::legacyProfile : network::currentProfile);
        s.day = 5;
        s.reachDivLag(7) = -1;
        s.yearOf(5) = c.year;
        // Day 5 with a lag of -1 makes the draw look at day 4, so the day of year is set there and
        // not on the current day.
        s.dayOfYear(4) = c.doy;
        s.keyDiversion(11) = 1, s.keyDiversion(12) = 2, s.keyDiversion(25) = 3;
        s.divCfs(1) = 1, s.divCfs(2) = 2, s.divCfs(3) = 4;
        // A gap of 0.019 AF is within the 0.02 AF that counts as full, while 0.03 is not and draws
        // the whole day's flow, however small the gap.
        s.storageRightStored(4) = s.storageRightAmount(4) - c.open;
        const double before = s.storageRightStored(4);
        drawOnStorageRight4(s);
        EXPECT_NEAR(before - s.storageRightStored(4), c.want, 1e-6) << c.year << " " << c.doy;
    }
}

TEST(ReservoirTotals, StoredTotalsAndEvaporationToDate) {
    State s;
    s.control.reservoirCount = 3;
    s.control.storageRightCount = 5;
    for (int a = 1; a <= 7; ++a) s.storageRightStored(a) = a * 100;
    // A leftover total shows that the sums start from 0 each time; without the clearing, reservoir
    // 3 would read 499.
    s.reservoirStoredTotal(3) = 99;
    reservoirStoredTotals(s);
    EXPECT_EQ(s.reservoirStoredTotal(1), 300 + 500);  // rights 3 and 5
    EXPECT_EQ(s.reservoirStoredTotal(2), 100 + 200);
    EXPECT_EQ(s.reservoirStoredTotal(3), 400);  // right 6 is not in use
    s.reservoirEvapToDate(2) = 10;
    s.reservoirEvapCfs(2) = 2;
    addEvaporationToDate(s, 2);
    EXPECT_FLOAT_EQ(s.reservoirEvapToDate(2), 10 + 2 * 1.9835f);
}

TEST(Day227Reset, EmptiesTheStorageRightsAndKeepsTheEarlyFill) {
    for (int doy : {226, 227}) {
        State s;
        s.control.reservoirCount = 3;
        s.control.storageRightCount = 7;
        s.day = 9;
        s.dayOfYear(9) = doy;
        for (int a = 1; a <= 7; ++a) s.storageRightStored(a) = 1000 * a;
        // The reservoir totals are built from the stored amounts first, so that the reset has
        // something to clear: 15000 AF in reservoir 1.
        reservoirStoredTotals(s);
        s.dayTotal(14) = 28000;
        s.dayTotal(10) = 28000;
        // The earlier value shows that the reset replaces this entry with the day's fill and does
        // not add to it.
        s.yearToDate(5) = 7;
        day227Reset(s);
        const bool reset = doy == 227;
        EXPECT_EQ(s.storageRightStored(4), reset ? 0 : 4000);
        EXPECT_EQ(s.reservoirStoredTotal(1), reset ? 0 : 3000 + 5000 + 7000);
        EXPECT_EQ(s.yearToDate(5), reset ? 28000 : 7);
        EXPECT_EQ(s.dayTotal(14), reset ? 0 : 28000);
        EXPECT_EQ(s.dayTotal(10), reset ? 0 : 28000);
    }
}

}  // namespace
