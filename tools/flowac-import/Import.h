// flowac-import: the readings of the files an office receives into the folder's daily files
// FLOWAC.HSF, FLOWAC.HSD and FLOWAC.HSR, with a summary per station.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Daily.h"
#include "Readings.h"

namespace import {

struct Options {
    std::string stations;
    std::string into = ".";
    std::optional<int> from, to;
    bool replace = false, dryRun = false, json = false;
    std::vector<std::string> sources;
};

// What happened to one station of the table.
struct StationSummary {
    Station station;
    int days = 0;                  // readings written
    std::vector<int> missingDays;  // days of its file without its reading
    int provisional = 0, estimated = 0, converted = 0;
    std::map<std::string, int> notes;  // other qualification codes (Ice, Eqp, ...)
};

// A value that --replace changed, or a record it added to a day.
struct Change {
    std::string file;
    int dateKey = 0;
    int number = 0;
    std::string field;          // "flow", ...; "record" for a record added
    std::string before, after;  // as the field stands (trimmed); "" where there was none
};

struct FileSummary {
    Kind kind = Kind::Gauge;
    std::string path;
    std::vector<int> days;      // the days imported into it
    std::vector<int> replaced;  // of them, the days it held already
    int records = 0;
    std::string kept;           // the earlier file, once written
    std::vector<std::string> newLines;  // the imported days' records (--dry-run prints them)
};

struct Outcome {
    std::vector<FileSummary> files;
    std::vector<StationSummary> stations;
    std::vector<Change> changes;
    std::vector<std::string> warnings;  // the last day lacking gauges, gaps, sources no station takes
    std::vector<std::string> sources;   // FILE (format)
};

// The import: reads the table and the sources, merges them into the daily files of
// options.into and, unless a dry run, writes them. Throws ImportError (nothing written).
Outcome importReadings(const Options& options);

// The summary as text, or as JSON.
std::string summaryText(const Outcome& o, const Options& options);
std::string summaryJson(const Outcome& o, const Options& options);

// The command line; returns the exit status (0 done, 1 refused: nothing written, 2 usage).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace import
