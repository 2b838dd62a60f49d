/*
 * Builds the problem records that the readers hand to a sink, and holds the two ways a run stops
 * on one. The builder functions choose a message text, fill in its numbers and copy the same facts
 * into the problem's fields, so that a sink can use the data without parsing the message; they
 * write nothing and stop nothing. Stopping goes through stopRun, reached from a reader by
 * RunStop::error or directly by refuse. readRecord joins the two sides, turning a read error into
 * a problem for whichever sink it was given.
 */
#include "flowacct/input/InputError.h"

#include "records/Message.h"
#include "records/Write.h"

namespace flowacct::input {

using records::Layout;
using records::Problem;

namespace {

// The daily files' messages.
constexpr Layout flowWrongDate{"'1 FLOW STATION NUMBER', I10, 'WRONG DATE FOR DAY', I10"};
constexpr Layout flowTooHigh{"' STATION NUMBER  ', I10, '     HAS FLOW GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
// The three missing-record layouts take the same numbers in the same order: the key expected, the
// date, the key read instead. missingLine depends on this, as it passes one argument list
// whichever layout it picks.
constexpr Layout flowMissing{"' REACH NUMBER ', I10, ' MISSING ON DAY', I10, 5X, 'REACH NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout divWrongDate{"'1DIVERSION NUMBER ', I10, ' WRONG DATE FOR DAY', I10"};
constexpr Layout divTooHigh{"' DIVERSION NUMBER', I10, '     HAS FLOW GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout divMissing{"' DIVERSION NUMBER ', I10, ' MISSING ON DAY', I10, 5X, 'DIVERSION NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resWrongDate{"'1RESERVOIR NUMBER', I10, ' WRONG DATE FOR DAY', I10"};
constexpr Layout resContentTooHigh{"' RESERVOIR NUMBER', I10, ' HAS CONTENTS GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resPrecipTooHigh{"' RESERVOIR NUMBER', I10, ' HAS PRECIPITATION GREATER THAN90000 ON DAY,', I10, ' ,ZERO VALUE ASSUMED.'"};
constexpr Layout resEvapTooHigh{"' RESERVOIR NUMBER', I10, ' HAS EVAPORATION GREATER THAN 90000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resMissing{"' RESERVOIR NUMBER', I10, '  MISSING ON DAY', I10, 5X, 'RESERVOIR NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
// This and the two texts below are plain strings, not layouts: they are appended to a
// missing-record message that is already formatted.
constexpr const char* firstDayError = " ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED";
constexpr const char* tooManyFlows = " MISSING FLOWS EXCEED 10 ";
constexpr const char* tooManyDiversions = " MISSING DIVERSIONS EXCEED 50";

// The carried-over files' message of a record not of day 4.
constexpr Layout aldWrongDay{"'1RESERVOIR STORAGE VALUES FOR DIVERSION', I10, ' WRONG DAY'"};
constexpr Layout alrWrongDay{"'1RESERVOIR STORAGE AND EVAPORATION VALUES FOR RESERVOIR', I10, ' WR0NG DAY'"};
constexpr Layout almWrongDay{"'1MISC DATA NUMBER,', I10, ' WRONG DAY'"};
constexpr Layout::Columns carriedDateColumns{10, 16};  // the date key of each record

constexpr Layout keyNotFound{"' NO DIVERSION NUMBER FOUND FOR', I10"};

// A problem at the record just read from f.
Problem atRecord(const platform::InputFile& f, Problem::Kind kind, std::string message) {
    // The line comes from the file's own position, so the problem has to be built before another
    // record is read.
    Problem p;
    p.kind = kind;
    p.file = f.name();
    p.line = f.lineNo();
    p.message = std::move(message);
    return p;
}

Problem::Quantity quantityOf(DailyFile which) {
    switch (which) {
        case DailyFile::flows: return Problem::Quantity::flow;
        case DailyFile::diversions: return Problem::Quantity::diversion;
        // A reservoir record carries several quantities; a problem with the record as a whole is
        // filed under content, by the return after the switch.
        case DailyFile::reservoirs: break;
    }
    return Problem::Quantity::content;
}

}  // namespace

// The streams and state are held by reference, so both must outlive this sink.
void RunStop::error(records::Problem problem) { stopRun(streams_, s_, std::move(problem)); }

Problem refusal(const Place& at, std::string_view what, Problem::Kind kind) {
    Problem p;
    p.kind = kind;
    // Place holds just a view of the name; the copy lets the problem outlive the caller's string.
    p.file = std::string(at.file);
    p.line = at.line;
    p.firstColumn = at.columns.first;
    p.lastColumn = at.columns.last;
    p.message = " INPUT ERROR";
    if (!at.file.empty() && at.fileInMessage) p.message += " IN " + p.file;
    if (at.lineInMessage) p.message += " LINE " + std::to_string(at.line);
    p.message += ": ";
    p.message += what;
    return p;
}

Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed) {
    // A month of 13 gives "PRIORITY MONTH IS 13, ALLOWED 1 TO 12", with 13 kept both as text in
    // `found` and as a number in `value`.
    Problem p = refusal(at, std::string(what) + " IS " + std::to_string(value) + ", ALLOWED " + std::string(allowed),
                        Problem::Kind::valueOutOfRange);
    p.found = std::to_string(value);
    p.expected = std::string(allowed);
    p.value = value;
    return p;
}

Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed,
                     long long low, long long high) {
    Problem p = valueRefusal(at, what, value, allowed);
    // Both bounds are allowed values, as in 1 and 12 for a month. `bounded` marks them as set,
    // since the overload above leaves them alone.
    p.low = low;
    p.high = high;
    p.bounded = true;
    return p;
}

Problem endsEarly(const Place& at, int read, int expected) {
    Problem p = refusal(at,
                        "THE FILE ENDS AFTER " + std::to_string(read) + " RECORDS, " + std::to_string(expected) +
                            " EXPECTED",
                        Problem::Kind::fileEndsEarly);
    // `read` counts the records obtained before the end: a list of 10 whose fourth record is
    // absent gives 3 and 10.
    p.count = read;
    p.expectedCount = expected;
    return p;
}

Problem endsInGroup(const Place& at, int group) {
    Problem p = refusal(at, "THE FILE ENDS IN GROUP " + std::to_string(group), Problem::Kind::fileEndsEarly);
    // Here the field carries the number of the group being read, not a count of records.
    p.expectedCount = group;
    return p;
}

Problem unreadable(const records::ReadError& e) { return records::unreadableField(e); }

Problem dailyWrongDate(const platform::InputFile& f, DailyFile which, int key, int found, int day) {
    const Layout& message = which == DailyFile::flows        ? flowWrongDate
                            : which == DailyFile::diversions ? divWrongDate
                                                             : resWrongDate;
    // The message names the expected day; the date actually found travels only in dateFound.
    Problem p = atRecord(f, Problem::Kind::wrongDate, records::format(message, key, day));
    p.quantity = quantityOf(which);
    p.key = key;
    p.dateFound = found;
    p.dateExpected = day;
    p.pause = which != DailyFile::reservoirs;
    return p;
}

namespace {

std::string missingLine(DailyFile which, int key, int date, int instead) {
    const Layout& line = which == DailyFile::flows        ? flowMissing
                         : which == DailyFile::diversions ? divMissing
                                                          : resMissing;
    return records::format(line, key, date, instead);
}

}  // namespace

Problem dailyMissing(const platform::InputFile& f, DailyFile which, int key, int date, int instead, bool firstDay) {
    Problem p = atRecord(f, Problem::Kind::missingRecord, missingLine(which, key, date, instead));
    p.quantity = quantityOf(which);
    p.key = key;
    p.otherKey = instead;
    p.dateFound = date;
    if (firstDay) {
        // On the first day there is no day before to take a value from, so the problem stays a
        // stop, with no repair set.
        p.message += firstDayError;
        p.pause = which != DailyFile::reservoirs;
    } else {
        p.severity = Problem::Severity::Warning;
        p.repair = Problem::Repair::previousDay;
    }
    return p;
}

Problem tooManyMissing(const platform::InputFile& f, DailyFile which, int key, int date, int instead, int most) {
    // The limit in the wording is fixed text, while `most` goes only into `count`; a changed limit
    // has to be changed in both places.
    Problem p = atRecord(f, Problem::Kind::tooManyMissing,
                         missingLine(which, key, date, instead) +
                             (which == DailyFile::flows ? tooManyFlows : tooManyDiversions));
    p.quantity = quantityOf(which);
    p.key = key;
    p.otherKey = instead;
    p.dateFound = date;
    p.count = most;
    return p;
}

Problem dailyTooHigh(const platform::InputFile& f, Problem::Quantity what, int key, int date) {
    using Q = Problem::Quantity;
    const Layout& message = what == Q::flow            ? flowTooHigh
                            : what == Q::diversion     ? divTooHigh
                            : what == Q::content       ? resContentTooHigh
                            : what == Q::precipitation ? resPrecipTooHigh
                                                       : resEvapTooHigh;
    Problem p = atRecord(f, Problem::Kind::valueOutOfRange, records::format(message, key, date));
    p.severity = Problem::Severity::Warning;
    p.quantity = what;
    p.key = key;
    p.dateFound = date;
    // Unlike the bounds of valueRefusal, this one is itself refused: a flow of 9000000 is too
    // high, 8999999 is not. `bounded` is therefore not set.
    p.high = what == Q::precipitation || what == Q::evaporation ? 90000 : 9000000;  // the least refused
    p.repair = what == Q::precipitation ? Problem::Repair::zero : Problem::Repair::previousDay;
    return p;
}

Problem carriedWrongDay(const platform::InputFile& f, CarriedFile which, int key, int found, int day4) {
    const Layout& message = which == CarriedFile::diversions ? aldWrongDay
                            : which == CarriedFile::reservoirs ? alrWrongDay
                                                               : almWrongDay;
    Problem p = atRecord(f, Problem::Kind::wrongCarriedDate, records::format(message, key));
    // The three carried-over files share these columns for the date, so one constant serves
    // whichever layout was chosen.
    p.firstColumn = carriedDateColumns.first;
    p.lastColumn = carriedDateColumns.last;
    p.found = std::to_string(found);
    p.expected = std::to_string(day4);
    p.key = key;
    p.dateFound = found;
    p.dateExpected = day4;
    return p;
}

Problem systemRecordsMissing(const platform::InputFile& f, int held) {
    // Only the name is given as the place, so the line stays 0, meaning the file as a whole.
    Problem p = refusal({f.name()},
                        "THE FILE HOLDS " + std::to_string(held) +
                            " RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING",
                        Problem::Kind::fileEndsEarly);
    p.count = held;
    p.expectedCount = 3;
    return p;
}

Problem keyDiversionNotFound(int number) {
    Problem p;
    p.severity = Problem::Severity::Warning;
    p.kind = Problem::Kind::keyNotFound;
    // The name is written out because the caller works from the lists in the state and has no open
    // file to ask; no line is given either.
    p.file = "FLOWAC.DPL";
    p.key = number;
    p.message = records::format(keyNotFound, number);
    return p;
}

bool readRecord(platform::InputFile& file, const records::Layout& layout, records::Record& r,
                records::ProblemSink& sink) {
    // The loop goes round again only when the sink returns; RunStop does not. With a collecting
    // sink the next good record takes the bad one's turn: if record 2 of 5 is unreadable, the
    // caller gets record 3 as its second, and its list ends after 4.
    for (;;) {
        try {
            return file.read(layout, r);
        } catch (const records::ReadError& e) {
            sink.error(unreadable(e));
        }
    }
}

std::string fieldsBeyond(const records::Layout& read, std::string_view names, int length) {
    std::string out;
    int k = 0;
    // Names and values are paired by position, so `names` must list them in record order with
    // single blanks between; a double blank would count as an empty name and shift the rest. The
    // walk ends at whichever runs out first.
    for (std::size_t at = 0; at < names.size() && k < read.recordValues(); ++k) {
        std::size_t end = names.find(' ', at);
        if (end == std::string_view::npos) end = names.size();
        const std::string_view name = names.substr(at, end - at);
        at = end + 1;
        const records::Layout::Columns c = read.columnsOf(k);
        if (c.last <= length) continue;
        out += out.empty() ? "" : ", ";
        out += std::string(name) + " (columns " + std::to_string(c.first) + "-" + std::to_string(c.last);
        // A field that starts within the line is cut short, so its lost part is named as well. For
        // columns 17-23, a length of 20 adds "21-23 missing" and 22 adds "23 missing"; at 16 the
        // whole field is absent and nothing is added.
        if (c.first <= length)
            out += ", " + (length + 1 == c.last ? std::to_string(c.last) : std::to_string(length + 1) + "-" + std::to_string(c.last)) +
                   " missing";
        out += ")";
    }
    return out;
}

Problem shortLine(const platform::InputFile& f, int length, const records::Layout& read, std::string_view names) {
    Problem p;
    p.severity = Problem::Severity::Warning;
    p.kind = Problem::Kind::shortLine;
    p.file = f.name();
    p.line = f.lineNo();
    // For this kind the two counts are columns, not records. A 20-column line of a 23-column
    // record gives 20 and 23, and the problem's columns are 21 to 23.
    p.count = length;
    p.expectedCount = read.lastColumn();
    p.firstColumn = length + 1;
    p.lastColumn = read.lastColumn();
    p.expected = fieldsBeyond(read, names, length);
    // The general wording is used when no named field lies beyond the line's end.
    p.message = "the line is " + std::to_string(length) + " columns, its record " + std::to_string(read.lastColumn()) +
                ": " + (p.expected.empty() ? std::string("the columns missing") : p.expected) + " read as blanks";
    return p;
}

void refuse(ReportStreams& streams, const network::State& s, records::Problem problem) {
    // This path bypasses the sink, so a collecting sink never sees these problems; the function is
    // declared noreturn and relies on stopRun not coming back.
    stopRun(streams, s, std::move(problem));
}

}  // namespace flowacct::input
