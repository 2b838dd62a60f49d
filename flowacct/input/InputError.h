// How the readers of the flow-accounting program end a run on input they cannot use: a refusal
// names the file, the value and the limit; it goes to the current report stream and standard
// error and ends the run without the pause (exit status 1).
#pragma once

#include <string>
#include <string_view>

#include "flowacct/ReportStreams.h"
#include "network/State.h"
#include "records/Problems.h"
#include "records/Read.h"

namespace flowacct::input {

// " INPUT ERROR IN <file>: <what>", then the stop.
[[noreturn]] void refuse(ReportStreams& streams, const network::State& s, std::string_view file,
                         std::string_view what);

// The refusal of a value outside its range: "<what> IS <value>, ALLOWED <allowed>".
[[noreturn]] void refuseValue(ReportStreams& streams, const network::State& s, std::string_view file,
                              std::string_view what, int value, std::string_view allowed);

// " INPUT ERROR IN <file>: <what>", the message of refuse.
std::string refusalMessage(std::string_view file, std::string_view what);

// The program's sink for what its readers find wrong: the first error stops the run with the
// problem's message (with the pause when the problem asks for it); warnings are ignored.
class RunStop : public records::ProblemSink {
public:
    RunStop(ReportStreams& streams, const network::State& s) : streams_(streams), s_(s) {}
    void error(records::Problem problem) override;

private:
    ReportStreams& streams_;
    const network::State& s_;
};

// " ERROR READING <file> LINE <n> COLUMNS <a>-<b>: "<text>"": an unreadable field.
std::string readErrorMessage(const records::ReadError& e);

}  // namespace flowacct::input
