#include "flowacct/input/InputError.h"

#include "records/Message.h"

namespace flowacct::input {

std::string refusalMessage(std::string_view file, std::string_view what) {
    std::string m = " INPUT ERROR";
    if (!file.empty()) m += " IN " + std::string(file);
    m += ": ";
    m += what;
    return m;
}

void refuse(ReportStreams& streams, const network::State& s, std::string_view file, std::string_view what) {
    stopRun(streams, s, refusalMessage(file, what), false);
}

void RunStop::error(records::Problem problem) { stopRun(streams_, s_, problem.message, problem.pause); }

void refuseValue(ReportStreams& streams, const network::State& s, std::string_view file, std::string_view what,
                 int value, std::string_view allowed) {
    refuse(streams, s, file, std::string(what) + " IS " + std::to_string(value) + ", ALLOWED " + std::string(allowed));
}

std::string readErrorMessage(const records::ReadError& e) { return records::readErrorLine(e); }

}  // namespace flowacct::input
