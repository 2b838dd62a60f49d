// Reading a results file (FLOWAC.NAL) back, record by record, for the tools that take its days
// apart. Each record is checked against the layout of its type; what is wrong goes to a sink.
// A value written as asterisks (it did not fit its field) is no fault of the file: the record
// is read, the value marked. A file that ends inside a day (a run cut off while the day's
// records were being written) is refused, naming its last whole day: a day is whole when its
// 99999903M record is there.
// Each day's records are checked as a whole too: the D record of each diversion in list order,
// the R record of each reservoir, the F record of each reach, then 99999901M to 99999903M, each
// record dated with the day's key, the days in order and each once. Given the run's lists
// (ResultsDay), every day is held against them; without, against the file's first day. A record
// dropped, repeated or moved is refused at the line where another was expected.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/flow/Results.h"
#include "records/Problems.h"

namespace formats::flow {

// One record of the file as read.
struct ResultRecord {
    ResultsFrame frame;
    std::string_view line;  // as it stands, without its line end (valid while the line is)
    int lineNo = 0;
    const records::Layout* layout = nullptr;  // the layout it was read with
    int firstValue = 0;                       // the field of its first value in `layout`
    int values = 0;                           // values it holds: 5, or 2 (1 in the legacy build) for 99999902M
    std::array<double, 5> value{};            // in column order (an F record's priority date too)
    unsigned overflow = 0;                    // bit k: value k is asterisks (0 in `value`)

    bool overflowed(int k) const { return (overflow >> k) & 1u; }
    // The columns of value k (1-based, first and last).
    records::Layout::Columns columns(int k) const { return layout->columnsOf(firstValue + k); }

    // The record by its fields, for its type.
    DiversionResult diversion() const;
    ReservoirResult reservoir() const;
    ReachResult reach() const;
    SystemResult system() const;
    // The text of value k as it stands, blanks trimmed.
    std::string_view valueText(int k) const;
};

// The numbers a run writes a day's records under, in its lists' order: the diversion list's
// numbers (D), the reservoirs' gauge numbers (R) and the reaches' gauge numbers (F).
struct ResultsDay {
    std::vector<int> diversions, reservoirs, reaches;
};

class ResultsReader {
public:
    // Each day checked against the file's first day.
    ResultsReader(std::string fileName, records::ProblemSink& sink);
    // Each day checked against the run's lists.
    ResultsReader(std::string fileName, records::ProblemSink& sink, const ResultsDay& lists);

    // Reads one line (lineNo counted from 1). False, with the problem handed to the sink, for a
    // line that is not a record of a results file: empty, of an unknown type, cut short, or with
    // an unreadable field.
    bool read(std::string_view line, int lineNo, ResultRecord& out);
    // After the last line: a file that holds no record, or ends inside a day, is a problem.
    void finish();

    // The date key of the last whole day read so far (0 while there is none).
    int lastWholeDay() const { return lastWholeDay_; }
    const std::string& fileName() const { return file_; }

private:
    // A record of a day: its type and identifier.
    struct Slot {
        char type;
        int id;
        bool operator==(const Slot&) const = default;
    };
    void problem(int lineNo, std::string what, int firstColumn = 0, int lastColumn = 0, std::string found = {},
                 std::string expected = {});
    void checkDay(const ResultRecord& record);
    void misplaced(const ResultRecord& record, const std::string& expected, const std::string& why);

    std::string file_;
    records::ProblemSink& sink_;
    records::Record record_;
    std::string blanked_;  // a line with its asterisk fields blanked
    int lastLine_ = 0;
    int lastWholeDay_ = 0;
    int openDay_ = 0;  // date key of the first record read after the last whole day (0: none)
    bool endsWhole_ = false;  // the last line read is a whole day's 99999903M record

    // The day's structure: the records a day holds in order, from the lists or from the first
    // whole day (`order_` empty until then), and the day being read.
    std::vector<Slot> order_;
    bool fromLists_ = false;
    int orderDay_ = 0, orderFirstLine_ = 0, orderLastLine_ = 0;  // the first day, when it gives the order
    int dayKey_ = 0;          // the open day's key (0: the next record starts a day)
    int dayFirstLine_ = 0;
    std::size_t position_ = 0;  // records of the open day read so far
    bool dayRefused_ = false;   // the open day has had its refusal (one a day)
    std::vector<Slot> seen_;    // the open day's records, while there is no order yet
    std::vector<int> seenLines_;
};

}  // namespace formats::flow
