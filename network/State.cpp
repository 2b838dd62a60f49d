/*
 * Holds the built-in station, key diversion and storage right tables of both builds and fills a
 * new State from them. The constructor copies in as many entries as the given Profile allows, so
 * later steps read these values from the State, while the day-of-year function at the end works on
 * the calendar already stored there.
 */
#include "network/State.h"

namespace network {

namespace {
// The order counts: a build takes the first `gaugeNumbers` entries, so the last two are reached by
// the current build only.
constexpr int flowStationNumbers[cap::gaugeNumbers] = {
    13185000, 13186000, 13190500, 13194100, 13200000, 13202000, 13203600, 13205500, 13206000,
    13210050, 13211000, 13212500, 13213000, 13210810, 13210824, 13210831, 13210835, 13210849,
    13210980, 13210986, 13210988, 13211445, 13212550, 13212890, 13205617, 13209450};
// Entry N is what `k(N)` starts from, so moving one changes which diversion the rules mean.
// Numbers may repeat: 13203000 stands at 10 and 28, 13206220 at 15 and 32.
constexpr int keyDiversionNumbers[cap::keyDiversions] = {
    13205640, 13205641, 13206090, 13206092, 13209480, 13209482, 13210984, 13210989, 13202995,
    13203000, 13201990, 13201991, 13210049, 13206205, 13206220, 13206260, 13206270, 13206290,
    13206292, 13206295, 13208450, 13208740, 13210005, 13205643, 13199924, 13203760, 13204005,
    13203000, 13204060, 13204020, 13205622, 13206220, 13199801};
constexpr int reservoirStationNumbers[cap::reservoirs] = {13190000, 13194000, 13201500, 13203550};
}  // namespace

// Both builds give reservoir 1 a total of 450030 AF and split it differently: 449530 + 500 here,
// 413770.4 + 36259.6 in the legacy build.
const Profile currentProfile{
    .version = "1.9PC",
    .reaches = 30,
    .gaugeNumbers = 26,
    .flowStations = 30,
    .diversions = 100,
    .rights = 1000,
    .storageRights = 7,
    .keyDiversions = 33,
    .storageRight = {{2, 260624.0}, {2, 11600.0}, {1, 449530.0}, {3, 223019.0}, {1, 500.0}, {3, 41351.0}, {1, 0.0}},
    .hasCreditRights = true,
    .hasReturnCredits = true,
    .keyTransfer33to26 = true,
    .drawsKeyDiversions11and12Only = false,
    .storageRuleClearsKeyDiversions11and12Only = false,
    .secondSystemRecordValues = 2,
    .reportLayouts = ReportLayouts::current,
    .averagingErrorEntry = 7,
    .pauses = true,
};

// The legacy volumes 413770.4 and 36259.6 are held at single precision.
const Profile legacyProfile{
    .version = "1.2 ",
    .reaches = 25,
    .gaugeNumbers = 24,
    .flowStations = 25,
    .diversions = 75,
    .rights = 850,
    .storageRights = 6,
    .keyDiversions = 24,
    .storageRight = {{2, 260624.0}, {2, 11600.0}, {1, static_cast<double>(413770.4f)}, {3, 220366.0},
                     {1, static_cast<double>(36259.6f)}, {3, 44004.0}, {0, 0.0}},
    .hasCreditRights = false,
    .hasReturnCredits = false,
    .keyTransfer33to26 = false,
    .drawsKeyDiversions11and12Only = true,
    .storageRuleClearsKeyDiversions11and12Only = true,
    .secondSystemRecordValues = 1,
    .reportLayouts = ReportLayouts::legacy,
    .averagingErrorEntry = 2,
    .pauses = false,
};

// Only the pointer to the profile is kept, so the profile must outlive the State. Entries past the
// build's limits stay zero, such as station numbers 25 and 26 in the legacy build.
State::State(const Profile& p) : profile(&p) {
    for (int r = 1; r <= p.gaugeNumbers; ++r) flowStationNo(r) = flowStationNumbers[r - 1];
    for (int n = 1; n <= p.keyDiversions; ++n) keyDiversion(n) = keyDiversionNumbers[n - 1];
    for (int k = 1; k <= cap::reservoirs; ++k) resStationNo(k) = reservoirStationNumbers[k - 1];
    for (int a = 1; a <= p.storageRights; ++a) {
        storageRightReservoir(a) = p.storageRight[a - 1].reservoir;
        storageRightAmount(a) = p.storageRight[a - 1].amount;
    }
    reachName.fill(std::string(24, ' '));
    divName.fill(std::string(16, ' '));
    resName.fill(std::string(16, ' '));
}

bool isLeapYear(int year) { return year % 4 == 0; }

int nonLeapDayOfYear(const State& s, int day) {
    // A lagged day can fall before the period, so the range is tested before the day is used as an
    // index.
    if (day < 1 || day > cap::days) return 0;
    int doy = s.dayOfYear(day);
    // `s.day` must already be a day of the period, since it indexes `yearOf`. In a leap year 59
    // stays 59, 60 becomes 59 and 61 becomes 60.
    if (isLeapYear(s.yearOf(s.day)) && doy > 59) --doy;  // the leap test of the current day's year
    return doy;
}

}  // namespace network
