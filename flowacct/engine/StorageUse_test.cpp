// Storage use and totals on states built here: the split of a diversion by its type, the pooled
// accounts, stored flow and the year to date, the day totals' order, and the end-of-day rule of
// both builds.
#include "flowacct/engine/StorageUse.h"

#include <gtest/gtest.h>

namespace {

using namespace flowacct::engine;
using network::State;

constexpr int spareSlot = network::cap::diversionSlots;  // an unresolved key diversion

// Points every key diversion at the spare slot, so that a test's low slots are touched only
// through the keys it sets afterwards. Calling it after those assignments would undo them.
void keysToSpare(State& s) {
    for (int n = 1; n <= s.profile->keyDiversions; ++n) s.keyDiversion(n) = spareSlot;
}

// Every case starts from the same 20 and 8 cfs, so the differences come from the type alone. The
// natural part is 20 - 8 = 12 where the type has one.
TEST(DiversionSplit, ByTypeOfTheDiversion) {
    // A 20 cfs diversion of which the allocation supplied 12 cfs of natural flow.
    struct Case {
        const char* what;
        int type;
        float natural, storage, af, divertedToDate;
    };
    // The AF figures are 8 x 1.9835 = 15.868 and 20 x 1.9835 = 39.67; the second is booked only
    // for type 0, and it covers the whole diversion, not just the storage part.
    const Case cases[] = {
        {"canal: the rest is storage", 0, 12, 8, 15.868f, 39.67f},
        {"storage right's diversion: no storage", 3, 12, 0, 0, 0},
        {"type -1: neither part", -1, 0, 0, 0, 0},
        {"type -2: no natural part, all storage", -2, 0, 8, 15.868f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State s;
        s.control.diversionCount = 1;
        s.divType(1) = c.type;
        s.divCfs(1) = 20;
        s.divStorageCfs(1) = 8;
        // For the cases that use storage the balance ends at 10 - 15.868 = -5.868.
        s.divStorageRemaining(1) = 10;  // goes negative: use is recorded whatever is left
        s.divStorageUsedToDate(1) = 100;
        splitDiversions(s);
        EXPECT_FLOAT_EQ(s.divNaturalCfs(1), c.natural);
        EXPECT_FLOAT_EQ(s.divStorageCfs(1), c.storage);
        EXPECT_FLOAT_EQ(s.divStorageAf(1), c.af);
        EXPECT_FLOAT_EQ(s.divStorageRemaining(1), 10 - c.af);
        EXPECT_FLOAT_EQ(s.divStorageUsedToDate(1), 100 + c.af);
        EXPECT_FLOAT_EQ(s.divDivertedToDate(1), c.divertedToDate);
    }
}

// Exact equality holds here because multiplying by 8, a power of two, adds no rounding, and the
// balance starts at 0, so the subtraction adds none either.
TEST(DiversionSplit, StorageAfIsTheSinglePrecisionProduct) {
    State s;
    s.control.diversionCount = 1;
    s.divCfs(1) = 20;
    s.divStorageCfs(1) = 8;
    splitDiversions(s);
    EXPECT_EQ(s.divStorageAf(1), 8.0f * 1.9835f);
    EXPECT_EQ(s.divStorageRemaining(1), -(8.0f * 1.9835f));
}

// The negative balance of key diversion 23 is carried over as it stands, so key diversion 5 drops
// from 20 to 12.5.
TEST(PooledAccounts, K9IntoK10AndK23IntoK5) {
    State s;
    keysToSpare(s);
    s.keyDiversion(9) = 1;
    s.keyDiversion(10) = 2;
    s.keyDiversion(23) = 3;
    s.keyDiversion(5) = 4;
    s.divStorageRemaining(1) = 100;
    s.divStorageRemaining(2) = 50;
    s.divStorageRemaining(3) = -7.5f;
    s.divStorageRemaining(4) = 20;
    poolStorageAccounts(s);
    EXPECT_EQ(s.divStorageRemaining(1), 0);
    EXPECT_EQ(s.divStorageRemaining(2), 150);
    EXPECT_EQ(s.divStorageRemaining(3), 0);
    EXPECT_EQ(s.divStorageRemaining(4), 12.5f);
}

TEST(StoredFlow, PositiveAndNegativeAtReach10GoToTheirYearTotals) {
    struct Case {
        float actual;
        double ytd2, ytd4;
    };
    // Natural and operational flow take 100 off the actual flow, leaving 30, -10 and 0; a stored
    // flow of exactly 0 goes to neither total.
    const Case cases[] = {{130, 30 * 1.9835, 0}, {90, 0, 10 * 1.9835}, {100, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actual);
        State s;
        s.control.reachCount = 10;
        s.reachActualFlow(10) = c.actual;
        s.reachRemainingNaturalFlow(10) = 95;
        s.reachOperationalFlow(10) = 5;
        // The starting values of 1 and 2 show that the day is added to the year and that the entry
        // of the other sign is left alone.
        s.yearToDate(2) = 1;
        s.yearToDate(4) = 2;
        // Has to run first, since yearToDateTotals reads the stored flow of reach 10 that this
        // sets.
        storedFlow(s);
        EXPECT_FLOAT_EQ(s.reachStoredFlow(10), c.actual - 100);
        yearToDateTotals(s);
        EXPECT_NEAR(s.yearToDate(2), 1 + c.ytd2, 1e-4);
        EXPECT_NEAR(s.yearToDate(4), 2 + c.ytd4, 1e-4);
    }
}

// Small distinct inputs let each entry be checked by hand. With reach 2 left out, two reaches
// remain, so the reach sums are 2, 4 and 6.
TEST(DayTotals, SumsInTheirPlaces) {
    State s;
    keysToSpare(s);
    s.control.reachCount = 3;
    s.control.reservoirCount = 2;
    s.control.diversionCount = 3;
    s.control.storageRightCount = 2;  // rights 1 and 2, both of reservoir 2
    // Puts the limit of entry 9 at slot 3, so only slots 1 and 2 count there: 5 + 7 = 12.
    s.keyDiversion(13) = 3;
    s.reachKind(2) = 2;  // left out of the reach sums
    for (int r = 1; r <= 3; ++r) {
        s.reachNaturalFlowDiverted(r) = 1;
        s.reachTotalDiversion(r) = 2;
        s.reachGain(r) = 3;
    }
    s.storageRightStored(1) = 1000;
    s.storageRightStored(2) = 500;
    s.reservoirEvapToDate(1) = 10;
    s.reservoirEvapCfs(1) = 2;
    s.reservoirChangeCfs(2) = -4;
    s.reservoirAccrualCfs(2) = 6;
    s.divStorageUsedToDate(1) = 5;
    s.divStorageUsedToDate(2) = 7;
    s.divStorageUsedToDate(3) = 1000;  // k13 itself: not in entry 9
    s.dayTotal(18) = 99;               // rebuilt each day
    dayTotals(s);
    EXPECT_EQ(s.dayTotal(1), 2);
    EXPECT_EQ(s.dayTotal(2), 4);
    EXPECT_EQ(s.dayTotal(3), 6);
    EXPECT_EQ(s.reservoirStoredTotal(2), 1500);
    EXPECT_EQ(s.dayTotal(10), 1500);
    // The day's 2 cfs add 3.967 AF, giving 13.967. Entry 17 must show the same figure, which it
    // would not if it were summed before the day's evaporation was added.
    EXPECT_FLOAT_EQ(s.reservoirEvapToDate(1), 10 + 2 * 1.9835f);
    EXPECT_FLOAT_EQ(static_cast<float>(s.dayTotal(17)), 10 + 2 * 1.9835f);  // after the day's evaporation
    EXPECT_EQ(s.dayTotal(4), -4);
    EXPECT_EQ(s.dayTotal(15), 6);
    EXPECT_EQ(s.dayTotal(9), 12);
    // The volumes come from the state as constructed, not from this test; only the two rights in
    // use are summed.
    EXPECT_EQ(s.dayTotal(13), 260624 + 11600);
    EXPECT_EQ(s.dayTotal(14), 1500);
    // Nothing is summed into entry 18 here, so its old 99 can only go through the clearing at the
    // start of dayTotals.
    EXPECT_EQ(s.dayTotal(18), 0);
}

// The rule needs both conditions at once, so the failing cases break one at a time. Slot 4 belongs
// to none of the three key diversions and must keep its 100 and 50 in every case.
TEST(EndOfDayStorageRule, ClearsTheAgencyAccountsWhenTheLateRightOfReservoir3Fills) {
    struct Case {
        const char* what;
        bool legacy;
        double shortOf;  // AF below storage right 6's volume
        float accrual;   // reservoir 3, cfs
        bool applies;
    };
    // The limits themselves count: 0.05 AF short with 0.05 cfs accruing applies, while 0.06 AF
    // short fails even with 1 cfs accruing.
    const Case cases[] = {
        {"full, accruing", false, 0.05, 0.05f, true},
        {"0.06 AF short", false, 0.06, 1, false},
        {"accruing 0.04 cfs", false, 0, 0.04f, false},
        {"legacy: its right 6 (44004 AF) full", true, 0, 0.05f, true},
        {"legacy: 0.06 AF short", true, 0.06, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State s(c.legacy ? network::legacyProfile : network::currentProfile);
        keysToSpare(s);
        s.keyDiversion(11) = 1;
        s.keyDiversion(12) = 2;
        // In the legacy cases key diversion 25 gets no slot of its own, so slot 3 must stay
        // untouched.
        if (!c.legacy) s.keyDiversion(25) = 3;
        for (int i = 1; i <= 4; ++i) {
            s.divStorageUsedToDate(i) = 100;
            s.divStorageRemaining(i) = 50;
        }
        s.storageRightStored(6) = s.storageRightAmount(6) - c.shortOf;
        s.reservoirAccrualCfs(3) = c.accrual;
        EXPECT_EQ(endOfDayStorageRule(s), c.applies);
        // The key diversions sit in slots 1 to 3 in order, so the number cleared is also the last
        // slot expected to read 0: 3 in the current build, 2 in the legacy one, 0 when the rule
        // does not apply.
        const int cleared = !c.applies ? 0 : c.legacy ? 2 : 3;
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(s.divStorageUsedToDate(i), i <= cleared ? 0 : 100);
            EXPECT_EQ(s.divStorageRemaining(i), i <= cleared ? 0 : 50);
        }
    }
    // The profile's array counts from 0, so index 5 is storage right 6. This pins the volume that
    // the legacy cases measure their shortfall from.
    EXPECT_EQ(network::legacyProfile.storageRight[5].amount, 44004);
}

}  // namespace
