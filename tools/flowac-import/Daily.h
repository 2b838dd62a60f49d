// flowac-import: the three daily files FLOWAC.HSF, FLOWAC.HSD and FLOWAC.HSR as their
// definitions in formats/flow lay them out: read as the programs read them, records made by
// their writers, and the files put in place with the earlier one kept beside them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Readings.h"

namespace import {

// What the daily record of each kind holds beside its number and date: the names of its
// values as its definition names them, the daily files' unit of each, and the range the
// programs' readers take (a value at or above the limit is replaced by them).
struct ValueField {
    const char* name;  // "flow"
    Field unit;
    double limit;      // 9000000 or 90000
    int decimals;      // decimals kept of a converted value
    int width;         // the columns of its field
};
const char* dailyFileName(Kind kind);  // FLOWAC.HSF, FLOWAC.HSD, FLOWAC.HSR
const std::vector<ValueField>& valueFields(Kind kind);

// One record of a daily file as the programs read it: number, date key and values (a real
// field as the float the reader makes of it, the content as a double), and its line.
struct DailyLine {
    int number = 0;
    int dateKey = 0;
    std::array<double, 3> values{};
    std::string text;  // the line as it stands, without its end
    int lineNo = 0;
};
struct DailyDay {
    int dateKey = 0;
    std::vector<DailyLine> lines;
};
struct DailyFile {
    Kind kind = Kind::Gauge;
    std::string path;
    bool exists = false;
    std::vector<DailyDay> days;  // in file order, which must be ascending
};

// Reads the daily file of `kind` at `path` (a missing file: no days). A record that cannot be
// read, or days out of ascending order, is ImportError naming the line (the programs would stop
// there too).
DailyFile readDaily(Kind kind, const std::string& path);

// The record (without its line end) of `number` on `dateKey` holding `texts`, each a value's
// text as it is to stand in its field (fieldText), through the record's definition and writer;
// its flag column takes `flag`. The record is read back through the definition: a value
// that does not read back as written is ImportError.
std::string dailyRecord(Kind kind, int number, int dateKey, char flag, const ValueTexts& texts);

// The columns of each value of a record of `kind` (valueFields) as they stand in `line`, without
// their blanks.
std::vector<std::string> fieldTexts(Kind kind, std::string_view line);

// The text of a decimal number (sign, digits, one point) as it can stand in `width` columns
// and be read back exactly; empty when it needs more columns. Not a number: nothing either.
std::string fieldText(std::string_view decimal, int width);
// Whether `text` is a plain decimal number (an optional sign, digits, at most one point).
bool isDecimal(std::string_view text);

// The new text of each file whose days change, put in place all together or not at all
// (tools::placeFiles): the file that was there kept as NAME.1 (or the next number not taken: a
// kept file is never overwritten), and the new file in its place; a failure, or a kill that the
// next run settles, leaves the folder as it was. Returns the names of the files kept. Throws
// ImportError when nothing was changed.
struct NewFile {
    std::string path;
    std::string text;
    bool exists = false;
};
std::vector<std::string> putInPlace(const std::vector<NewFile>& files);

// The date key of the day after `dateKey` (every fourth year a leap year).
int nextDay(int dateKey);

}  // namespace import
