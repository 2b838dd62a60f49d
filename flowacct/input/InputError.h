// How the readers of the flow-accounting program report input they cannot use: each problem goes
// to a records::ProblemSink with its kind and data, its file, line, columns, the text found and
// what was expected, and the message the run stops with, made by the functions here (the one
// place that words the readers' messages). The run's sink (RunStop) writes the message to the
// current report stream and ends the run on the problem (exit status 1, the pause as the problem
// asks; the message also goes to standard error); a collecting sink lets the reader go on.
#pragma once

#include <string>
#include <string_view>

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "platform/Files.h"
#include "records/Layout.h"
#include "records/Problems.h"
#include "records/Read.h"

namespace flowacct::input {

// The sink of a run: every error stops it with the problem's message.
class RunStop : public records::ProblemSink {
public:
    RunStop(ReportStreams& streams, const network::State& s) : streams_(streams), s_(s) {}
    void error(records::Problem problem) override;

private:
    ReportStreams& streams_;
    const network::State& s_;
};

// Where a refusal is: the file, and the line when the message names it too.
struct Place {
    std::string_view file;
    int line = 0;              // 0: the file as a whole
    bool lineInMessage = false;  // the message names the line: "IN FLOWAC.DPL LINE 3"
    records::Layout::Columns columns = {};
    bool fileInMessage = true;  // the message names the file: "INPUT ERROR IN FLOWAC.DPL"
};

// " INPUT ERROR IN <file>[ LINE <n>]: <what>", of `kind`.
records::Problem refusal(const Place& at, std::string_view what,
                         records::Problem::Kind kind = records::Problem::Kind::other);
// The refusal of a value outside its range: "<what> IS <value>, ALLOWED <allowed>".
records::Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed);
// The same with the bounds low..high that `allowed` says.
records::Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed,
                              long long low, long long high);
// A list that ends early: "THE FILE ENDS AFTER <read> RECORDS, <expected> EXPECTED".
records::Problem endsEarly(const Place& at, int read, int expected);
// The control file ending inside a group: "THE FILE ENDS IN GROUP <group>".
records::Problem endsInGroup(const Place& at, int group);
// A field that is not a number: " ERROR READING <file> LINE <n> COLUMNS <a>-<b>: ...".
records::Problem unreadable(const records::ReadError& e);

// The problems of the daily files, each with the line of the record it is about and the
// program's message. The file tells which of the three it is.
enum class DailyFile { flows, diversions, reservoirs };
// A record of `key` dated otherwise than `day` (its date `found`). The flow and diversion files
// stop with the pause.
records::Problem dailyWrongDate(const platform::InputFile& f, DailyFile which, int key, int found, int day);
// Record `key` missing from its day: record `instead`, dated `date`, was read in its place. As a
// repair (the day before's value taken) or, on the first day, a stop (the message's second line
// says so).
records::Problem dailyMissing(const platform::InputFile& f, DailyFile which, int key, int date, int instead,
                              bool firstDay);
// More records missing from one day than `most`: the missing line and the stop after it.
records::Problem tooManyMissing(const platform::InputFile& f, DailyFile which, int key, int date, int instead,
                                int most);
// A daily value at or above its limit, replaced (the day before's, or zero for precipitation).
records::Problem dailyTooHigh(const platform::InputFile& f, records::Problem::Quantity what, int key, int date);
// A carried-over record of `key` not dated day 4 of the period (`found`): of FLOWAC.ALD, .ALR or
// .ALM, which the file tells.
enum class CarriedFile { diversions, reservoirs, system };
records::Problem carriedWrongDay(const platform::InputFile& f, CarriedFile which, int key, int found, int day4);
// FLOWAC.ALM holding `held` records of three.
records::Problem systemRecordsMissing(const platform::InputFile& f, int held);
// A key diversion whose number is not in the diversion list (the run goes on): a warning.
records::Problem keyDiversionNotFound(int number);

// A daily record's line of `length` columns, shorter than its record `read` (whose values
// `names` names, blank-separated): a warning naming the fields read as blanks (a run goes on).
records::Problem shortLine(const platform::InputFile& f, int length, const records::Layout& read, std::string_view names);
// The fields of `read` (named by `names`) whose columns lie beyond `length`: "flow (columns
// 17-23)", a field cut short "flow (columns 17-23, 21-23 missing)"; empty for none.
std::string fieldsBeyond(const records::Layout& read, std::string_view names, int length);

// The next record of `layout` from `file` into `r`; false at the end of the file. A record with
// an unreadable field is reported to the sink and passed over (the reader goes on with the next).
bool readRecord(platform::InputFile& file, const records::Layout& layout, records::Record& r,
                records::ProblemSink& sink);
// The same for a one-line record of a file's definition, into `rec` (unchanged at the end of the
// file): a line of the plain kind is read straight into it (Rec::fromPlain), any other through
// `r` (Rec::read, Rec::from), as readRecord reads it.
template <class Rec>
bool readRecordOf(platform::InputFile& file, Rec& rec, records::Record& r, records::ProblemSink& sink,
                  std::size_t* length = nullptr) {
    for (;;) {
        std::string_view line;
        if (!file.next(line)) return false;
        if (length) *length = line.size();
        if (Rec::fromPlain(line, rec)) return true;
        try {
            r.load(Rec::read, line, records::Where{file.name(), file.lineNo()});
            rec = Rec::from(r);
            return true;
        } catch (const records::ReadError& e) {
            sink.error(unreadable(e));
        }
    }
}

// The refusals of the driver's own checks, straight to the stop.
[[noreturn]] void refuse(ReportStreams& streams, const network::State& s, records::Problem problem);

}  // namespace flowacct::input
