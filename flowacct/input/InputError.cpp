#include "flowacct/input/InputError.h"

#include "records/Message.h"

namespace flowacct::input {

void RunStop::error(records::Problem problem) { stopRun(streams_, s_, problem.message, problem.pause); }

records::Problem refusal(const Place& at, std::string_view what) {
    records::Problem p;
    p.file = std::string(at.file);
    p.line = at.line;
    p.firstColumn = at.columns.first;
    p.lastColumn = at.columns.last;
    p.message = " INPUT ERROR";
    if (!at.file.empty()) p.message += " IN " + p.file;
    if (at.lineInMessage) p.message += " LINE " + std::to_string(at.line);
    p.message += ": ";
    p.message += what;
    return p;
}

records::Problem valueRefusal(const Place& at, std::string_view what, long long value, std::string_view allowed) {
    records::Problem p =
        refusal(at, std::string(what) + " IS " + std::to_string(value) + ", ALLOWED " + std::string(allowed));
    p.found = std::to_string(value);
    p.expected = std::string(allowed);
    return p;
}

records::Problem unreadable(const records::ReadError& e) { return records::unreadableField(e); }

records::Problem notice(std::string_view file, int line, std::string message) {
    records::Problem p;
    p.file = std::string(file);
    p.line = line;
    p.message = std::move(message);
    return p;
}

bool readRecord(platform::InputFile& file, const records::Layout& layout, records::Record& r,
                records::ProblemSink& sink) {
    for (;;) {
        try {
            return file.read(layout, r);
        } catch (const records::ReadError& e) {
            sink.error(unreadable(e));
        }
    }
}

void refuse(ReportStreams& streams, const network::State& s, std::string_view file, std::string_view what) {
    stopRun(streams, s, refusal({file}, what).message, false);
}

void refuseValue(ReportStreams& streams, const network::State& s, std::string_view file, std::string_view what,
                 int value, std::string_view allowed) {
    stopRun(streams, s, valueRefusal({file}, what, value, allowed).message, false);
}

std::string readErrorMessage(const records::ReadError& e) { return records::readErrorLine(e); }

}  // namespace flowacct::input
