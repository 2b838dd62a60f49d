// The record layouts the checker reads on its own (dates and values of the daily files, the
// numbers and dates of the carried-over files, the names of STORAL.CRY, STORAL.USE's numbers).
#pragma once

#include "records/Layout.h"

namespace check::layouts {

// Gauge, flag, year, day of year, flow.
inline constexpr records::Layout flow{"I8,A1,I4,I3,F7.0"};
// Diversion, flag, date key, diversion.
inline constexpr records::Layout diversion{"I8,A1,I7,F7.0"};
// Reservoir, flag, date key, content, evaporation, precipitation.
inline constexpr records::Layout reservoir{"I8,A1,I7,3F7.0"};
// Number, flag, date key: the start of every record of FLOWAC.ALD, .ALR and .ALM.
inline constexpr records::Layout carried{"I8,A1,I7"};
// STORAL.SPA: user number, class, name, then the five spaces.
inline constexpr records::Layout space{"I8,A1,A18"};
// STORAL.CRY: user number, name.
inline constexpr records::Layout carryover{"I8,1X,A18"};
// STORAL.USE: user number.
inline constexpr records::Layout use{"I8"};

}  // namespace check::layouts
