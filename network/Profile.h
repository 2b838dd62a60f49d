// The two builds of the flow-accounting program differ only in this profile: capacities,
// built-in tables and named switches of the readers, the engine, the report and the stops. The
// code reads the switch where the behaviour differs (never a capacity in its place); there is
// one source for both builds.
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

// The report layouts of a build: the heading, the reach-flow table and the storage section
// (flowacct/output/ holds one set of layouts for each).
enum class ReportLayouts {
    current,  // FLOWACPC
    legacy,   // FLOWAC: ")  -  " after a four-character version, more empty lines, the
              // storage-right columns one position further left, no line for a seventh right
};

// A build: its capacities, its built-in tables and one named switch for each behaviour in which
// the legacy build differs from the current one (tests/cases/LEGACY-DIFFERENCES.md lists them).
struct Profile {
    std::string_view version;  // "1.9PC" or "1.2 ", stored at start-up and shown in the heading
    // Capacities (limits of the control file).
    int reaches;         // 30 / 25
    int gaugeNumbers;    // entries of the built-in flowStationNo table: 26 / 24; the F records
                         // of the results file take their identifier from it
    int flowStations;    // gauge records per day: 30 / 25
    int diversions;      // 100 / 75
    int rights;          // 1000 / 850
    int storageRights;   // 7 / 6
    int keyDiversions;   // 33 / 24
    StorageRightDef storageRight[cap::storageRights];  // in priority order, `storageRights` used

    // Switches.
    bool hasCreditRights;      // the eight rights dated 1800-01-02 of the built-in table are
                               // recognised as credit rights (else they are ordinary rights)
    bool hasReturnCredits;     // the return credits replace the credit rights' amounts each day
    bool keyTransfer33to26;    // allocation start moves key diversion 33's storage part to 26
    bool drawsKeyDiversions11and12Only;  // the draw on storage right 4 leaves out key diversion 25
    bool storageRuleClearsKeyDiversions11and12Only;  // so does the end-of-day storage rule
    int secondSystemRecordValues;  // storage rights 6.. in the second system record (FLOWAC.ALM
                                   // and the results file's 99999902M): 2 / 1
    ReportLayouts reportLayouts;   // the layouts of the daily report
    int averagingErrorEntry;   // the averaging error's U: compact-list entries n and n+1: 7 / 2
    bool pauses;               // stops and the normal end wait for Enter
};

extern const Profile currentProfile;  // FLOWACPC, version 1.9PC
extern const Profile legacyProfile;   // FLOWAC, version 1.2

}  // namespace network
