// storal-carry: the year's end, the next step. From the carryover Storal wrote (CARRYOUT) and
// its user list (STORAL.SPA), the next year's STORAL.CRY; from the same carryover and a run
// folder of the flow accounting, proposals for the next season's FLOCAN.IND and FLOSYS.IND.
#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace storalcarry {

// What cannot be made, with the file (and line) it concerns at the front of the message.
class CarryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct User {
    int number = 0;
    std::string name;
    double quarryGap = 0, merrivalRanch = 0, stonyGate = 0;  // CARRYOUT's carryover, AF
};

// The users of STORAL.SPA (up to its end or a user number zero) with their carryover from
// CARRYOUT, which must list the same users in the same order.
std::vector<User> usersOf(const std::string& spaText, const std::string& carryoutText, const std::string& spaName,
                          const std::string& carryoutName);

// STORAL.CRY for the next year: each user's MERRIVAL RANCH and STONY GATE carryover; QUARRYGAP
// (its unused water does not carry over, and the allocation zeroes it), the last-fill accounts,
// transfers and rental pool 0, for the office to type where it has them. Throws CarryError when
// a value does not fit its field.
std::string carryoverFile(const std::vector<User>& users);

// The flow accounting's side: FLOCAN.IND with each diversion's storage remaining as the
// carryover (MERRIVAL RANCH and STONY GATE) of the user of the same number, the old value kept
// where no user has the diversion's number; FLOSYS.IND with the evaporation and the
// year-to-date totals at 0 and the storage rights' stored amounts as the old file has them.
struct Proposal {
    std::string canalTotals, systemTotals;
    int fromCarryover = 0;                 // diversions whose value comes from CARRYOUT
    std::vector<int> keptDiversions;       // diversion numbers whose old value is kept
};
Proposal propose(const std::vector<User>& users, const std::string& runDir);

// The command line: storal-carry FOLDER NEXT [--flow RUN_DIR]. Exit status 0, 1 a file that
// cannot be read or made (or one that is there already), 2 usage.
int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace storalcarry
