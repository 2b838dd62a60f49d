// The run-wide state of the flow-accounting program: the river network, the diversions, the
// rights, the reservoirs and storage rights, the daily series of the period and the totals.
// One object, owned by the run driver and passed by reference to every step; created empty
// (zeros and blanks), sized at the current build's capacities, limited by the build's Profile.
#pragma once

#include <array>
#include <string>

#include "network/Profile.h"
#include "network/RunControl.h"
#include "network/Table.h"

namespace network {

using Name16 = std::string;  // names are kept blank-padded to their width
using Name24 = std::string;

struct State {
    explicit State(const Profile& p = currentProfile);

    const Profile* profile;

    // ---- Run control and run state (driver) ----
    RunControl control;
    Table<int, cap::reportStreams> reportStreams;
    int reportStream = 0;
    bool readCanalTotals = false;
    bool readSystemTotals = false;
    int measuredDays = 0;
    int firstProjectedDay = 0;
    int lastDay = 0;
    int lastDiversionDay = 0;
    int day = 0;

    // ---- Calendar of the period ----
    Table<int, cap::days> dateKey;
    Table<int, cap::days> yearOf;
    Table<int, cap::days> dayOfYear;
    Table<int, cap::days> reach10Missing;

    // ---- Reaches, static ----
    Table<Name24, cap::reaches> reachName;
    Table<int, cap::reaches> reachDown;
    Table<int, cap::reaches> reachOrder;
    Table<int, cap::reaches> reachRes;
    Table<int, cap::reaches> reachAvgDays;
    Table<int, cap::reaches> reachKind;
    Table<int, cap::reaches> reachFlowLag;
    Table<int, cap::reaches> reachDivLag;
    Table<int, cap::flowStations> gaugedReach;
    Table<int, cap::gaugeNumbers> flowStationNo;  // built in (profile.gaugeNumbers used)

    // ---- Reaches, daily series and per-day values ----
    Table2<float, cap::reaches, cap::days> flowDaily;
    Table<float, cap::reaches> reachActualFlow;
    Table<float, cap::reaches> reachInflow;
    Table<float, cap::reaches> reachTotalDiversion;
    Table2<float, cap::reaches, cap::gainDays> gainHistory;
    Table2<float, cap::reaches, 4> averagedGain;
    Table<float, cap::reaches> reachGain;
    Table<float, cap::reaches> projectedGain;
    Table<float, cap::reaches> reachNaturalFlow;
    Table<float, cap::reaches> reachRemainingNaturalFlow;
    Table<float, cap::reaches> reachOperationalFlow;
    Table<float, cap::reaches> reachStoredFlow;
    Table<float, cap::reaches> reachNaturalFlowDiverted;
    Table<int, cap::reaches> reachLastRight;
    Table<float, cap::reaches> prorationFactor;

    // ---- Diversions (one spare position after diversionCount) ----
    Table<int, cap::diversionSlots> divNumber;
    Table<int, cap::diversionSlots> divReach;
    Table<int, cap::diversionSlots> divType;
    Table<Name16, cap::diversionSlots> divName;
    Table2<float, cap::diversionSlots, cap::days> divFlowDaily;
    Table<float, cap::diversionSlots> divCfs;
    Table<float, cap::diversionSlots> divNaturalCfs;
    Table<float, cap::diversionSlots> divStorageCfs;
    Table<float, cap::diversionSlots> divStorageAf;
    Table<float, cap::diversionSlots> divStorageUsedToDate;
    Table<float, cap::diversionSlots> divStorageRemaining;
    Table<float, cap::diversionSlots> divDivertedToDate;

    // ---- Key diversions: numbers before resolution, positions after ----
    Table<int, cap::keyDiversions> keyDiversion;
    // kN of the rules: the position of key diversion N.
    int k(int n) const { return keyDiversion(n); }

    // ---- Water rights, in priority order ----
    Table<int, cap::rights> rightDate;
    Table<double, cap::rights> rightAmount;
    Table<int, cap::rights> rightDivNo;
    Table<int, cap::rights> rightDiv;
    Table<int, cap::rights> rightType;
    Table<float, cap::rights> rightVolumeLimit;
    Table<int, cap::rights> rightVolumeSlot;
    Table<int, cap::rights> rightSeasonStart;
    Table<int, cap::rights> rightSeasonEnd;
    Table<double, cap::rights> availableCfs;
    Table<float, cap::volumeRights> volumeUsed;
    Table<int, cap::creditRights> creditRight;

    // ---- Reservoirs ----
    Table<Name16, cap::reservoirs> resName;
    Table<int, cap::reservoirs> resDayLag;
    Table<int, cap::reservoirs> resStationNo;  // built in
    Table2<double, cap::reservoirs, cap::days> resContentDaily;
    Table2<float, cap::reservoirs, cap::days> resEvapDaily;
    Table2<float, cap::reservoirs, cap::days> resPrecipDaily;
    Table2<double, cap::reservoirs, 2> reservoirContentPair;
    Table<float, cap::reservoirs> reservoirChangeCfs;
    Table<float, cap::reservoirs> reservoirAccrualCfs;
    Table<float, cap::reservoirs> reservoirEvapCfs;
    Table<float, cap::reservoirs> evapDepth;
    Table<float, cap::reservoirs> precipDepth;
    Table<float, cap::reservoirs> reservoirEvapToDate;
    Table<double, cap::reservoirs> reservoirStoredTotal;

    // ---- Reservoir storage rights (built in, from the profile) ----
    Table<int, cap::storageRights> storageRightReservoir;
    Table<double, cap::storageRights> storageRightAmount;
    Table<double, cap::storageRights> storageRightStored;

    // ---- Totals ----
    Table<double, cap::dayTotals> dayTotal;
    Table<double, cap::yearTotals> yearToDate;

    // ---- Working values of the engine kept between steps or days ----
    // (what a step keeps for a later step or day, under the name the accounting gives it)
    int halvernSteps = 1;  // decree steps of the day (1..3), shown by the storage section
    int daskeSteps = 1;    // (1..4)

    // ---- Report state ----
    int storageReportCounter = 0;
    // The compact diversion list of the storage section; entries beyond the day's count keep
    // what an earlier day put there.
    Table<Name16, cap::diversions> shortListName;
    Table2<int, cap::diversions, 4> shortListValue;
};

// Non-leap day of year of a day of the period (a lagged day, for the seasonal rules): its true
// day of year, one less after day 59 when the year of the current day s.day is a leap year;
// days outside 1..366 give 0.
int nonLeapDayOfYear(const State& s, int day);
bool isLeapYear(int year);

}  // namespace network
