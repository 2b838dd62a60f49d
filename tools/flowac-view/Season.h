// A season read back from a results file (FLOWAC.NAL): the D, R, F and M records of every
// day, with the names of the diversions, reservoirs and reaches when the control file and the
// diversion list are given.
#pragma once

#include "Dates.h"
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace view {

// One record of the results file: identifier, type letter, date key, and its values as written
// (the text of each field, trimmed) and as numbers.
struct ResultRecord {
    int id = 0;
    char type = ' ';
    int dateKey = 0;
    std::vector<std::string> text;
    std::vector<double> value;
    // A D record: the water diverted to date over the whole joined season (AF). The record's
    // own figure counts from its run's first day; a later run's continues from the day before.
    double seasonDiverted = 0;
};

// A results file joined into the season: the days it gave, and those of its days that a later
// file gave instead.
struct Source {
    std::string file;
    int firstDay = 0, lastDay = 0;  // date keys of its first and last day
    std::vector<int> used;          // date keys of the days taken from it
    std::vector<int> replaced;      // date keys of its days that a later file gave instead
    std::vector<ResultRecord> replacedRecords;  // the records of those days (its re-run is checked on them)
    // Its run, where it was re-run: the working folder, the answers, the accounted days.
    std::string folder;
    std::string answers;
    bool rerun = false;
    int rerunFirst = 0, rerunLast = 0;
};

// A right through the season, from its daily allocation in the re-run of the accounting.
struct RightSeason {
    int right = 0;  // index in the rights list
    int date = 0;   // priority date, yyyymmdd
    double amount = 0;
    int divNumber = 0;
    int type = 0;
    int reach = 0;
    // The days in season: full (it asked for water and took all of it: more than nothing),
    // part, none (it asked and took nothing), and those on which it asked for nothing (its
    // canal needed no more, its volume or storage right was used up).
    int daysInSeason = 0, fullDays = 0, partDays = 0, nothingDays = 0, notAskingDays = 0;
    int firstShort = 0, lastShort = 0;  // date keys (0: never short)
    double takenAf = 0;                 // natural flow taken over the season
    double entitledAf = 0;              // what priority allowed it: its demand on the days it was
                                        // served, its take on the days it was short
};

// One accounted day of a reach in the re-run: whether its natural flow ran out, and the priority
// date of the last right served when it did.
struct ReachDay {
    bool cut = false;
    int date = 0;
    int lastRight = 0;  // the index of that right in the rights list
};

// How a right fared on a day of the re-run; the words the page and the day's call use.
enum class RightState {
    inPriority,    // "in priority": took all it asked for (nothing, when it asked for nothing and
                   // its priority date is served on its reach)
    partSupplied,  // "part-supplied": asked for water and took part of it
    cut,           // "cut": asked for water and took none, or asked for nothing while its reach
                   // served only rights senior to it
    outOfSeason,   // "out of season": its season window does not hold the day
};
const char* stateWord(RightState state);

// One right on the day of the call.
struct CallRight {
    int right = 0, date = 0;
    double amount = 0;
    int divNumber = 0, type = 0, reach = 0;
    double asked = 0, taken = 0;  // cfs
    RightState state = RightState::inPriority;
};

struct Season {
    std::vector<ResultRecord> records;  // in date order; within a day, in file order
    std::vector<int> days;              // the date keys, in date order, each once
    std::vector<Source> sources;        // the results files, in the order given
    std::map<int, int> dayFrom;         // date key -> index in sources
    std::map<int, std::string> divName;  // diversion number -> name
    std::map<int, std::string> reservoirName;  // reservoir gauge number -> name
    std::map<int, std::string> reachName;      // reach number -> name
    std::map<int, int> reachOfGauge;           // gauge number -> reach number
    int lowestReach = 0;  // the reach at the bottom of the network (0 when not known)
    std::set<int> reachesLeftOut;  // reaches of kind 2, which the accounting leaves out (from the control file)
    std::string controlFile;  // where the names and the lowest reach came from ("": none)
    int diversionRecords = -1;  // the records of the diversion list the programs read (-1: not known)
    // From the re-runs (--run): every right, and per reach and day whether its flow ran out;
    // `rerun` when every results file's run was re-run.
    bool rerun = false;
    std::vector<RightSeason> rights;  // in the order of the rights list
    // The day whose call is kept (0: none), its rights in priority order and its reaches.
    int callDay = 0;
    std::vector<CallRight> call;
    std::map<int, ReachDay> callReaches;
    std::map<int, std::map<int, ReachDay>> reachDays;  // reach -> date key -> day
    // diversion number -> date key -> what its canal rights in priority allowed that day (AF)
    std::map<int, std::map<int, double>> divEntitled;
};

// A canal whose storage remaining went below zero: an overdrawn storage account.
struct Overdrawn {
    int divNumber = 0;
    int days = 0;             // the days it was below zero
    int first = 0, last = 0;  // date keys of the first and the last of them
    double lowest = 0;        // its lowest storage remaining (AF)
    int lowestDay = 0;
};
std::vector<Overdrawn> overdrawnAccounts(const Season& season);

// A day on which the priority date in effect on a reach changed (0: no cut).
struct PriorityChange {
    int dateKey = 0;
    int reach = 0;
    int from = 0, to = 0;
};

// One file of a view: its name in the view's folder and its text.
struct ViewFile {
    std::string name;
    std::string text;
};

// A file that cannot be read as a results file, control file or diversion list: what and where.
class ViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a results file; a record that is cut short, has an unknown type or an unreadable field
// is a ViewError naming the file and the line.
Season readResults(const std::string& path);
// Several results files of one season, in date order: where days overlap the later file's
// records are taken. Files of another year, or one that begins before the file given before
// it, are a ViewError naming both.
Season readResults(const std::vector<std::string>& paths);
// The records of a results file's text (`name` names it in a refusal), as readResults reads
// them: in date order, within a day in the order they stand in it.
std::vector<ResultRecord> readResultsText(const std::string& name, std::string_view text);
// Adds the reach and reservoir names (and the lowest reach) from a control file.
void readControl(Season& season, const std::string& path);
// Adds the diversion names from a diversion list: the records the programs read (with the
// control file's counts), lines after them left unread; without the counts, every line up to
// the last that reads as a record.
void readDiversionList(Season& season, const std::string& path);
// Each D record's water diverted to date over the joined season (ResultRecord::seasonDiverted).
void continueToDate(Season& season);
// Text from a file as valid UTF-8: a byte that does not belong to a sequence becomes U+FFFD.
std::string validText(std::string_view text);

// The priority date in effect on a reach each day (the F record's, or 0 where the re-run found
// that its natural flow never ran out), and the days on which it changed.
std::map<int, int> priorityByDay(const Season& season, int reach);
std::vector<PriorityChange> priorityChanges(const Season& season, int reach);
// The reaches charted by default: those with a gauge and the lowest reach.
std::vector<int> defaultReaches(const Season& season);
// ISO date of a priority date yyyymmdd (0: "no cut").
std::string isoPriority(int date);

// ISO date of a date key (year x 1000 + day of year): 2025154 -> 2025-06-03.
using tools::isoDate;

// diversions.csv, reservoirs.csv, reaches.csv and system.csv.
std::vector<ViewFile> csvFiles(const Season& season);
// The self-contained page of the season's charts, for the reaches given (0: the defaults).
std::string seasonPage(const Season& season, std::vector<int> reaches);
// rights.csv of the re-run, and the page of each canal's season.
std::string rightsCsv(const Season& season);
std::string canalsPage(const Season& season);
// The day's call (season.callDay): the printable page and the CSV file.
std::string callPage(const Season& season);
std::string callCsv(const Season& season);
// The files of a view, put into a new folder whole: written into a folder beside it, which
// takes the folder's name only when every file is there (a ViewError when it cannot be made,
// and nothing is left behind).
void writeFolder(const std::string& folder, std::vector<ViewFile> files);

}  // namespace view
