// The flow-accounting program: the files of the working directory, the control file, the
// start-up dialogue, the lists, the daily data and the storage totals, the day loop and the
// end-of-run listing. Every end of the run, normal or not, comes back as the exit status.
#pragma once

#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"

namespace flowacct {

// The whole run in the current working directory, on the process console.
int run(const network::Profile& profile);
// The same on a given console (tests).
int run(const network::Profile& profile, platform::Console& console);

}  // namespace flowacct
