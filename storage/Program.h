// The storage-allocation run: its files, the order of its steps, its stops.
#pragma once

#include <string_view>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Problems.h"
#include "storage/Allocation.h"
#include "storage/Storal.h"

namespace storage {

// The five input files of a run.
struct StoralInputs {
    platform::InputFile ind, cry, spa, use, unc;
};

// Where the tables go as they become final, and CARRYOUT when the operator asks for it.
class StoralOutputs {
public:
    virtual ~StoralOutputs() = default;
    virtual void report(std::string_view text) = 0;
    virtual void flushReport() = 0;
    virtual void carryout(std::string_view text) = 0;
    // The fill allocation of the five accounts, as the console's trace shows it (a checker
    // learns which ran to the pass limit).
    virtual void fillAllocated(const FillTrace& trace) { (void)trace; }
};

// The run's steps once its files are open, on state s, the readers reporting to `sink` (a
// checker runs them with a collecting sink, on outputs that keep nothing). The normal end is
// returned; a stop is thrown as Refusal (its problem), an unreadable field as records::ReadError.
platform::Stop allocateYear(platform::Console& console, StoralInputs& in, StoralOutputs& out, Storal& s,
                            records::ProblemSink& sink);

// Runs the allocation in the current directory; returns the exit status (0 normal end, 1 a
// stop for bad or inconsistent input). Messages of a stop also go to standard error.
int runStoral(platform::Console& console);

}  // namespace storage
