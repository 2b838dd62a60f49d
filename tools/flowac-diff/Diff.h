// flowac-diff: what differs between two runs. Two results files are compared value by value
// (each diversion's, reservoir's, reach's and system value, day by day); two run folders also
// by their report streams, line by line, apart from the run date of the page headings.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace diff {

// A file that cannot be read: the message names the file and the line.
class DiffError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of the results file that differs on at least one day.
struct ValueDifference {
    std::string kind;   // diversion, reservoir, reach, system
    int id = 0;         // the record's identifier (a reach by its gauge number)
    int reach = 0;      // for a reach: its number (0 when not known)
    std::string name;   // for a diversion of two run folders: its name in the diversion list
    std::string value;  // the value's name (divCfs, reservoirContent, lastRightDate, ...)
    std::string unit;   // cfs, AF, days
    int firstDay = 0;   // date key of the first day it differs
    double largest = 0;  // the largest difference (days for a priority date)
    int largestDay = 0;
    std::string a, b;   // the two values on that day, as written
    int days = 0;       // days on which it differs
};

// Records, days or report lines found in one of the two only, and report streams that differ.
struct OtherDifference {
    std::string what;
};

struct Comparison {
    std::vector<ValueDifference> values;  // by the largest difference, largest first
    std::vector<OtherDifference> other;
    bool same() const { return values.empty() && other.empty(); }
};

struct Options {
    double tolerance = 0.05;
};

// Two results files, as text (the names for the messages).
Comparison compareResults(const std::string& nameA, const std::string& textA, const std::string& nameB,
                          const std::string& textB, const Options& options);
// Two report streams, line by line; a page heading's run date is left out of the comparison.
void compareReports(const std::string& nameA, const std::string& textA, const std::string& nameB,
                    const std::string& textB, Comparison& into);
// Two files or two run folders (their FLOWAC.NAL and their report streams; the diversions
// named from the second folder's FLOWAC.DPL where it can be read).
Comparison compare(const std::string& a, const std::string& b, const Options& options);

std::string textReport(const Comparison& c);
std::string csvReport(const Comparison& c);

// A priority date yyyymmdd as a day count, for differences in days.
long daysOf(int date);

}  // namespace diff
