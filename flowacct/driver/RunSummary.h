// What a run did, told on standard error at its end (normal or stopped) before the pause: at
// most eight lines, each beginning with the program's name. Standard output and the files are
// not touched.
#pragma once

#include <string>
#include <vector>

#include "flowacct/driver/StartUp.h"
#include "network/State.h"
#include "platform/Console.h"
#include "records/Problems.h"

namespace flowacct {

// A diversion whose storage remaining went below 0 on a day written to the results file (an
// overdrawn account: the results file holds the negative figure).
struct Overdrawn {
    int diversion = 0;                 // its place in the list
    int days = 0;                      // the days it was below 0
    int firstDate = 0, lastDate = 0;   // the first and last of them (date keys)
    float last = 0;                    // its storage remaining on the last of them
};
// Each diversion's storage remaining at the end of the day just accounted, noted in `into`.
void noteOverdrawn(const network::State& s, std::vector<Overdrawn>& into);

// What the summary is made from; a part the run did not get to is left empty.
struct RunRecord {
    const network::State* state = nullptr;  // once the run's state exists
    InputFiles* inputs = nullptr;           // once the files are open
    std::vector<std::string> written;       // the files the run created
    int repairs = -1;                       // daily values repaired (-1: not counted)
    const std::vector<platform::Console::Answer>* answers = nullptr;  // the console's answers
    std::vector<records::Problem> shortLines;  // daily lines shorter than their records (the first 10)
    int shortLineCount = 0;                     // and how many there were
    std::vector<Overdrawn> overdrawn;           // in list order
};

// The lines of the summary (at most eight), without line ends: where the totals came from (and
// a Y/N answer taken as no that was not an upper-case N), the days accounted, the repairs, the
// daily lines read short, the storage accounts overdrawn, the files written, and a pointer to
// flowac-check where something of these was met.
std::vector<std::string> runSummary(const std::string& program, const RunRecord& run);

}  // namespace flowacct
