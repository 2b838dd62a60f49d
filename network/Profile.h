// The two builds of the flow-accounting program differ only in this profile: capacities,
// built-in tables and a few switches of the engine, the report and the stops. The code reads
// the switch where the behaviour differs; there is one source for both builds.
#pragma once

#include <string_view>

namespace network {

// Table sizes: those of the current build, the larger of the two.
namespace cap {
inline constexpr int reaches = 30;
inline constexpr int gaugeNumbers = 26;
inline constexpr int flowStations = 30;
inline constexpr int diversions = 100;
inline constexpr int diversionSlots = diversions + 1;  // one spare position for unresolved keys
inline constexpr int reservoirs = 4;
inline constexpr int rights = 1000;
inline constexpr int volumeRights = 40;
inline constexpr int storageRights = 7;
inline constexpr int keyDiversions = 33;
inline constexpr int days = 366;
inline constexpr int reportStreams = 3;
inline constexpr int gainDays = 15;
inline constexpr int creditRights = 8;
inline constexpr int dayTotals = 20;
inline constexpr int yearTotals = 10;
}  // namespace cap

struct StorageRightDef {
    int reservoir;  // storageRightReservoir
    double amount;  // storageRightAmount, AF
};

struct Profile {
    std::string_view version;  // "1.9PC" or "1.2 "
    // Capacities (limits of the control file).
    int reaches;         // 30 / 25
    int gaugeNumbers;    // flowStationNo entries: 26 / 24
    int flowStations;    // gauge records per day: 30 / 25
    int diversions;      // 100 / 75
    int rights;          // 1000 / 850
    int storageRights;   // 7 / 6
    int keyDiversions;   // 33 / 24
    StorageRightDef storageRight[cap::storageRights];  // in priority order, `storageRights` used

    // Switches.
    bool creditRights;      // the eight credit rights and their return credits exist
    bool keyTransfer33to26; // allocation start moves key diversion 33's storage part to 26
    bool legacyReport;      // the report layouts of the legacy build (extra empty lines, columns)
    bool pauses;            // stops and the normal end wait for Enter
    bool isLegacy() const { return legacyReport; }
};

extern const Profile currentProfile;  // FLOWACPC, version 1.9PC
extern const Profile legacyProfile;   // FLOWAC, version 1.2

}  // namespace network
