// How the readers of the flow-accounting program report input they cannot use: each problem goes
// to a records::ProblemSink with its file, line, columns, the text found and what was expected,
// and the message the run stops with. The run's sink (RunStop) writes the message to the current
// report stream and standard error and ends the run (exit status 1, the pause as the problem
// asks); a collecting sink lets the reader go on.
#pragma once

#include <string>
#include <string_view>

#include "flowacct/ReportStreams.h"
#include "network/State.h"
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
};

// " INPUT ERROR IN <file>[ LINE <n>]: <what>".
records::Problem refusal(const Place& at, std::string_view what);
// The refusal of a value outside its range: "<what> IS <value>, ALLOWED <allowed>".
records::Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed);
// A field that is not a number: " ERROR READING <file> LINE <n> COLUMNS <a>-<b>: ...".
records::Problem unreadable(const records::ReadError& e);
// A message the run writes and goes on after (a repaired daily value): for a checker's list.
records::Problem notice(std::string_view file, int line, std::string message);

// The next record of `layout` from `file` into `r`; false at the end of the file. A record with
// an unreadable field is reported to the sink and passed over (the reader goes on with the next).
bool readRecord(platform::InputFile& file, const records::Layout& layout, records::Record& r,
                records::ProblemSink& sink);
// The same for a one-line record of a file's definition, into `rec` (unchanged at the end of the
// file): a line of the plain kind is read straight into it (Rec::fromPlain), any other through
// `r` (Rec::read, Rec::from), as readRecord reads it.
template <class Rec>
bool readRecordOf(platform::InputFile& file, Rec& rec, records::Record& r, records::ProblemSink& sink) {
    for (;;) {
        std::string_view line;
        if (!file.next(line)) return false;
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
[[noreturn]] void refuse(ReportStreams& streams, const network::State& s, std::string_view file,
                         std::string_view what);
[[noreturn]] void refuseValue(ReportStreams& streams, const network::State& s, std::string_view file,
                              std::string_view what, int value, std::string_view allowed);

// " ERROR READING <file> LINE <n> COLUMNS <a>-<b>: "<text>"": an unreadable field.
std::string readErrorMessage(const records::ReadError& e);

}  // namespace flowacct::input
