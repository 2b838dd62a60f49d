// The checker's own index of the three daily files: each record's line, number, date and value,
// and the days in the order the file holds them. The records are read as the program's readers
// read them (formats/flow's definitions), up to the first that cannot be read.
#pragma once

#include <map>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "Check.h"
#include "Layouts.h"
#include "flowacct/input/InputError.h"

namespace check {

struct DailyRecord {
    int line = 0;
    int number = 0;
    int date = 0;  // date key CCYYDDD
    double value = 0;
};

// The records of one day, in a row.
struct DayGroup {
    int date = 0;
    int line = 0;  // its first line
};

class DailyIndex {
public:
    DailyIndex(std::string name, const std::string& text, flowacct::input::DailyFile file, const char* what);

    std::string name;
    const char* what;  // flow, diversion, content
    std::vector<DailyRecord> records;
    std::vector<DayGroup> groups;

    const DailyRecord* at(int line) const;
    int groupAt(int line) const;                  // index into groups; -1 when none
    bool hasDate(int date) const;
    bool spans(int date) const;                   // between its first and last day
    int firstGroupAfter(int date) const;          // line of the first day after date (0: none)
    int earlierGroupOf(int date, int group) const;  // line of an earlier day of that date (0: none)
    int lineOfDate(int date) const;               // first line of that day (0: none)
    int lineOf(int number, int date) const;       // line of that record (0: none)

    int lastLength = -1;  // columns of the last line (-1: an empty file)
    int lines = 0;
    int layoutLength = 0;
    // The lines shorter than the record (line, columns), the first of them, and how many.
    std::vector<std::pair<int, int>> shortLines;
    int shortLineCount = 0;
    std::string shortFields;  // the fields the first short line reads as blanks

private:
    template <class Rec>
    void index(const std::string& text);
    static long long key(int number, int date) { return static_cast<long long>(number) * 100000000LL + date; }
    std::unordered_map<long long, int> byKey_;
};

class DailyFiles {
public:
    explicit DailyFiles(const Files& files);
    const DailyIndex& of(const std::string& name) const;
    // Date gaps common to the files, short last lines, negative values, jumps beyond `jump`.
    void warnings(double jump, std::vector<Finding>& out) const;

private:
    DailyIndex hsf_, hsd_, hsr_;
};

// The date key of the day after `date` (CCYYDDD).
int nextDay(int date);

}  // namespace check
