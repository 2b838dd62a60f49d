// The run-wide state of the year-end storage allocation: the five reservoir accounts, the users
// in the order of STORAL.SPA, the users with fixed roles, and the totals the tables print.
// Reservoir accounts are indexed 1 to 5 (QUARRYGAP, MERRIVAL RANCH, STONY GATE, MERRIVAL RANCH
// last fill, STONY GATE last fill); index 0 of every per-account array is unused.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "records/Problems.h"

namespace storage {

constexpr int accountCount = 5;
constexpr int maxUsers = 80;  // capacity of the user tables

// Account numbers of the three reservoirs and the two last-fill accounts.
constexpr int quarryGap = 1, merrivalRanch = 2, stonyGate = 3, merrivalLastFill = 4, stonyGateLastFill = 5;

// User numbers with fixed roles.
constexpr int floodControlUser = 13201991;   // takes the STONY GATE set-aside
constexpr int bankUser = 13201990;           // exempt from the loss, unused bank not divided
constexpr int classETotalUser = 99999100;    // its use is the sum of the class E users' use
constexpr int mainCanal = 13203000, mainCanalPart = 13202995;
constexpr int otherCanal = 13209480, otherCanalPart = 13210005;
constexpr std::array<int, 6> otherExemptUsers{99999050, 99999080, 99999090, 99999200, 99999300, 99999950};

constexpr double stonyGateFloodCut = 60000;  // AF of 13201991's STONY GATE space cut after a flood

template <class T>
using PerAccount = std::array<T, accountCount + 1>;  // [1..5]

// One ReservoirAccountRecord of STORAL.IND and its yield.
struct ReservoirAccount {
    std::string accountName;  // 18 characters
    double accountSpace = 0;
    double accountFill = 0;
    float accountEvaporation = 0;
    double accountYield = 0;
    float yieldRatio = 0;
    float lateFill = 0;  // entered on the console, zero unless entered
};

// One user: its SpaceRecord, CarryoverRecord, use, and every value worked out for it.
struct User {
    int userNumber = 0;
    char userClass = ' ';
    std::string userName;  // 18 characters
    PerAccount<double> space{};
    PerAccount<double> carryover{};
    double transfer = 0;
    double rentalPool = 0;

    double userSpace = 0;
    bool hasSpace = false;
    PerAccount<double> newFill{};
    PerAccount<double> storage{};
    float userCarryover = 0, userNewFill = 0;
    double userStorage = 0;
    double netStorage = 0;
    float afterLoss = 0, loss = 0;
    float storageUsed = 0;
    float balance = 0, unusedTransfer = 0, unusedBank = 0, excessUsed = 0, remaining = 0;
    std::array<double, 4> carryoverOut{};  // [1..3]
};

// Positions (1-based) in the user list of the users with fixed roles; 0 when not in the list.
// When a number appears twice, the last record with it holds the role.
struct FixedRoles {
    int floodControlUser = 0;
    int bankUser = 0;
    int classETotalUser = 0;
    int mainCanal = 0, mainCanalPart = 0;
    int otherCanal = 0, otherCanalPart = 0;
    std::array<int, 6> otherExempt{};  // positions of otherExemptUsers
};

// The sums of Table 3 over all users.
struct Table3Totals {
    float userCarryover = 0, userNewFill = 0;
    double userStorage = 0;
};

// The sums of Table 4.
struct Table4Totals {
    double userStorage = 0, transfer = 0, rentalPool = 0, netStorage = 0;
    float afterLoss = 0;
};

// The nine sums of Table 5 over the users that may have a row there.
struct Table5Totals {
    float afterLoss = 0, storageUsed = 0, balance = 0, unusedTransfer = 0, unusedBank = 0, excessUsed = 0;
    std::array<double, 4> carryoverOut{};  // [1..3]
};

// The run state of the storage allocation, owned by the run and passed by reference.
struct Storal {
    std::string runDate;  // CCYYMMDD
    int year = 0;
    PerAccount<ReservoirAccount> accounts{};  // [1..5]
    std::vector<User> users;                   // user i is users[i - 1]
    FixedRoles roles;

    std::array<double, 7> spaceTotal{};  // [1..5], [6] over all accounts
    PerAccount<double> carryoverTotal{};
    PerAccount<double> newFillTotal{};
    PerAccount<double> storageTotal{};
    double setAside = 0;
    float classEUse = 0;

    Table3Totals table3;
    Table4Totals table4;
    Table5Totals table5;

    User& user(int i) { return users[static_cast<std::size_t>(i - 1)]; }
    const User& user(int i) const { return users[static_cast<std::size_t>(i - 1)]; }
    int userCount() const { return static_cast<int>(users.size()); }
};

// An orderly stop of the run, raised where the fault is found: the problem (storage/Refusals.h),
// whose message is the console line to write (with its leading blank) and whose pause says
// whether the operator must press Enter before the program ends.
struct Refusal {
    records::Problem problem;
};

// Whether user i is exempt from the loss.
bool exemptFromLoss(const Storal& s, int i);
// Whether user i may have a row in Table 5 and counts in its totals.
bool inTable5(const Storal& s, int i);

}  // namespace storage
