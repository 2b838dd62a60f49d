// The storage-allocation run: its files, the order of its steps, its stops.
#pragma once

#include "platform/Console.h"

namespace storage {

// Runs the allocation in the current directory; returns the exit status (0 normal end, 1 a
// stop for bad or inconsistent input). Messages of a stop also go to standard error.
int runStoral(platform::Console& console);

}  // namespace storage
