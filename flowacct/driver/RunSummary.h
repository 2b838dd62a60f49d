// What a run did, told on standard error at its end (normal or stopped) before the pause: at
// most six lines, each beginning with the program's name. Standard output and the files are
// not touched.
#pragma once

#include <string>
#include <vector>

#include "flowacct/driver/StartUp.h"
#include "network/State.h"

namespace flowacct {

// What the summary is made from; a part the run did not get to is left empty.
struct RunRecord {
    const network::State* state = nullptr;  // once the run's state exists
    InputFiles* inputs = nullptr;           // once the files are open
    std::vector<std::string> written;       // the files the run created
    int repairs = -1;                       // daily values repaired (-1: not counted)
};

// The lines of the summary, without line ends: where the totals came from, the days accounted,
// the repairs, the files written, and a pointer to flowac-check where a value was repaired or
// an empty carried-over file was read.
std::vector<std::string> runSummary(const std::string& program, const RunRecord& run);

}  // namespace flowacct
