// What a reader finds wrong with a file, handed to a sink instead of acted on where it is found.
// The programs' sink ends the run with the program's own message (it does not return); a
// collecting sink keeps every problem and lets the reader go on, so that a checker can list all
// the problems of a working directory at once. Knows nothing of what the files hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace records {

struct Problem {
    enum class Severity { Error, Warning };
    // What is wrong, so that a tool can place and word a problem without reading its message.
    // The data each kind fills are named beside it; the rest stay 0.
    enum class Kind {
        other,             // said by the message alone
        unreadableField,   // a field that is not a number: found (the text), expected (the field, "F7.0")
        fileMissing,       // an input that is not there
        fileExists,        // an output that is there already
        fileUnusable,      // a file that is not a regular file, is too large, or cannot be read or created
        fileEndsEarly,     // the file ends before a record the run needs: count (records read), expectedCount
                           // (the control file: expectedCount is the group it ends in)
        valueOutOfRange,   // value outside low..high (expected says what is allowed); a daily value
                           // repaired: quantity, key, dateFound, high (the least value replaced), repair
        wrongDate,         // a daily record dated otherwise than its day: key, dateFound, dateExpected
        wrongCarriedDate,  // a carried-over total not dated day 4 of the period: key, dateFound, dateExpected
        missingRecord,     // a daily record not there (quantity, key, dateFound: the day of the record read
                           // instead, otherKey: its number); a user the list must hold (key)
        tooManyMissing,    // more daily records missing from one day than a day may lack: quantity, key,
                           // dateFound, count (the most repaired)
        keyNotFound,       // a key diversion whose number is not in the diversion list: key
        outOfOrder,        // a right dated before the right above it: dateFound (its priority date),
                           // dateExpected (the date above it, the least it may be)
        wrongRecord,       // a record of another key where one of key was expected: otherKey (found), key
        badAnswer,         // a console answer the run cannot use, or no answer at all
        shortLine,         // a line shorter than its record, its missing columns read as blanks: count (its
                           // columns), expectedCount (the record's), firstColumn..lastColumn (the columns
                           // read as blanks), expected (the fields they hold, "flow (columns 17-23)")
    };
    // The daily value a problem of a daily file is about.
    enum class Quantity { none, flow, diversion, content, precipitation, evaporation };
    // What the run takes instead of a value it cannot use, when it goes on.
    enum class Repair { none, previousDay, zero };

    Severity severity = Severity::Error;
    Kind kind = Kind::other;
    std::string file;         // the file that holds the fault
    int line = 0;             // 1-based; 0 for the file as a whole
    int firstColumn = 0;      // the columns of the field; 0 for the line as a whole
    int lastColumn = 0;
    std::string found;        // the text or value found, where there is one
    std::string expected;     // what was expected (a range, a layout field, a date)
    std::string message;      // the program's own message, as a run would stop with it
    bool pause = false;       // a run that stops on it waits for Enter first

    // The typed data of the kind.
    Quantity quantity = Quantity::none;
    Repair repair = Repair::none;
    int key = 0;              // the record's number: gauge, diversion, reservoir, user
    int otherKey = 0;         // the number of the record met in its place
    int dateFound = 0;        // date keys CCYYDDD (priority dates CCYYMMDD for outOfOrder)
    int dateExpected = 0;
    long long value = 0;      // the value refused
    long long low = 0, high = 0;  // its bounds, where bounded is true
    bool bounded = false;
    int count = 0, expectedCount = 0;  // records (or group) read and needed
};

class ProblemSink {
public:
    virtual ~ProblemSink() = default;
    // A fault the run stops on. The programs' sink does not return; a collecting sink returns,
    // and the reader then goes on as far as the file allows.
    virtual void error(Problem problem) = 0;
    // Something the run accepts but that is very likely a mistake (the programs ignore these).
    virtual void warning(Problem problem) { (void)problem; }
};

// Keeps every problem in the order it was reported.
class CollectingSink : public ProblemSink {
public:
    void error(Problem problem) override {
        problem.severity = Problem::Severity::Error;
        problems_.push_back(std::move(problem));
    }
    void warning(Problem problem) override {
        problem.severity = Problem::Severity::Warning;
        problems_.push_back(std::move(problem));
    }
    const std::vector<Problem>& problems() const { return problems_; }
    int errorCount() const {
        int n = 0;
        for (const Problem& p : problems_) n += p.severity == Problem::Severity::Error;
        return n;
    }

private:
    std::vector<Problem> problems_;
};

}  // namespace records
