// A season drawn from the season archive (tools/flowac-archive): its runs joined (the later run
// of the season where runs overlap), written as flowac-view writes a results file, and its page
// with the archive's earlier seasons as a band (minimum, median and maximum by day of year)
// behind this season's natural flow, reservoir contents and storage accrued.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Season.h"

namespace archive {
class Database;
}

namespace view {

// What a band is drawn for.
enum class Measure {
    naturalFlow,       // of one reach gauge (cfs)
    reservoirContent,  // of one reservoir gauge (AF)
    storageAccrued,    // stored to date under all storage rights (AF)
};

// Season -> day of year -> value, for the seasons before `beforeYear` (all seasons: 0), each
// season's runs joined, the later run where they overlap.
using SeasonValues = std::map<int, std::map<int, double>>;
SeasonValues seasonValues(archive::Database& db, Measure measure, int gauge, int beforeYear);

// Day of year -> minimum, median and maximum over the seasons that have the day.
using Band = std::map<int, std::array<double, 3>>;
Band bandOf(const SeasonValues& seasons);

// The season of `year` from the archive, as readResults gives a results file (with the names
// of its last run's control file and diversion list).
Season archiveSeason(archive::Database& db, int year);

// CSV files and season.html of the season `year` into `folder`, which must not exist.
void writeArchiveSeason(const std::string& archivePath, int year, std::vector<int> reaches,
                        const std::string& folder);

}  // namespace view
