// storal-use: the year-end inputs of Storal from the season's results file. STORAL.USE holds
// the storage each user of STORAL.SPA used to the day the year-end accounts close, in the
// order of STORAL.SPA; STORAL.IND takes the fills and evaporation that the results hold, and the
// rest (the accounts' names and space) from the operator's accounts file.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace storaluse {

// A results file, user list or command line that cannot give the files; the message names the
// file and the line where there is one.
class UseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the results file holds of one day and of the last day before the storage rights' reset
// (day of year 226, when their early-season fill is complete).
struct DiversionUse {
    int divNumber = 0;
    double storageUsed = 0, storageRemaining = 0;  // to date, AF
};
struct SeasonResults {
    int dateKey = 0;
    std::vector<DiversionUse> storageUsed;            // the D records of the day, in file order
    std::array<double, 4> evaporation{};              // reservoirs 1 to 4 at 0 to 3: evaporation to date (AF)
    std::array<double, 7> stored{};                   // storage rights 1 to 7: stored on the day (AF)
    std::optional<std::array<double, 7>> earlyFill;   // the same on the day before the reset
    int earlyFillKey = 0;                             // that day's key (also when not in the file)
    int lastWholeDay = 0;
};

// The records of `day` (and of the day before the reset) in the results file; without a day,
// of the day the year-end accounts close, October 31 of the year of the file's first record.
// Refuses a file that does not hold the whole day.
SeasonResults readSeason(platform::InputFile& nal, std::optional<int> day);

struct User {
    int number = 0;
    std::string name;
};
std::vector<User> readUsers(platform::InputFile& spa);

// STORAL.USE: one record per user that has a diversion on the day, in the users' order, in the
// frame of FLOWAC.ALD (storage used to date, storage remaining 0, 0). `missing` receives the
// users without one (they are charged no use).
std::string storageUseFile(const std::vector<User>& users, const SeasonResults& season, std::vector<User>& missing);

// STORAL.IND from the operator's accounts file (five records: names, space, the evaporation of
// the last-fill accounts) with the fills and evaporation the results hold. `note` receives what
// came from where.
std::string accountsFile(platform::InputFile& accounts, const SeasonResults& season, std::string& note);

// The command: storal-use [--day DATE] [--accounts FILE] RESULTS FOLDER. Returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace storaluse
