// A season read back from a results file (FLOWAC.NAL): the D, R, F and M records of every
// day, with the names of the diversions, reservoirs and reaches when the control file and the
// diversion list are given.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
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
};

struct Season {
    std::vector<ResultRecord> records;  // in file order
    std::vector<int> days;              // the date keys, in file order, each once
    std::map<int, std::string> divName;  // diversion number -> name
    std::map<int, std::string> reservoirName;  // reservoir gauge number -> name
    std::map<int, std::string> reachName;      // reach number -> name
    std::map<int, int> reachOfGauge;           // gauge number -> reach number
    int lowestReach = 0;  // the reach at the bottom of the network (0 when not known)
};

// A file that cannot be read as a results file, control file or diversion list: what and where.
class ViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a results file; a record that is cut short, has an unknown type or an unreadable field
// is a ViewError naming the file and the line.
Season readResults(const std::string& path);
// Adds the reach and reservoir names (and the lowest reach) from a control file.
void readControl(Season& season, const std::string& path);
// Adds the diversion names from a diversion list.
void readDiversionList(Season& season, const std::string& path);

// ISO date of a date key (year x 1000 + day of year): 2025154 -> 2025-06-03.
std::string isoDate(int dateKey);

// Writes diversions.csv, reservoirs.csv, reaches.csv and system.csv into folder.
void writeCsv(const Season& season, const std::string& folder);
// The self-contained page of the season's charts, for the reaches given (0: the defaults).
std::string seasonPage(const Season& season, std::vector<int> reaches);

}  // namespace view
