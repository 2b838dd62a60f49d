// The start-up dialogue: where the storage totals of the run come from.
#pragma once

#include "network/State.h"
#include "platform/Console.h"

namespace flowacct {

// Sets readCanalTotals and readSystemTotals from the operator's answers (only an upper-case Y
// is yes; end of input is no).
void holdDialogue(network::State& s, platform::Console& console);

}  // namespace flowacct
