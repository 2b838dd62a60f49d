// The record layouts the checker reads on its own (dates and values of the daily files, the
// numbers and dates of the carried-over files, the names of STORAL.CRY, STORAL.USE's numbers),
// from the files' definitions.
#pragma once

#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "formats/storal/Carryover.h"
#include "formats/storal/StorageUsed.h"
#include "records/Layout.h"

namespace check::layouts {

// Gauge, flag, year, day of year, flow.
inline constexpr records::Layout flow{"I8,A1,I4,I3,F7.0"};
// Diversion, flag, date key, diversion.
inline constexpr records::Layout diversion{"I8,A1,I7,F7.0"};
// Reservoir, flag, date key, content, evaporation, precipitation.
inline constexpr records::Layout reservoir{"I8,A1,I7,3F7.0"};
// Number, flag, date key: the start of every record of FLOWAC.ALD, .ALR and .ALM.
inline constexpr records::Layout carriedDiversion = formats::flow::CarriedDiversionRecord::layout.firstFields(3);
inline constexpr records::Layout carriedReservoir = formats::flow::ReservoirRecord::carried.firstFields(3);
inline constexpr records::Layout carriedSystem = formats::flow::SystemRecord::withValues(0);
// STORAL.CRY: user number, name.
inline constexpr records::Layout carryover = formats::storal::CarryoverRecord::layout.firstFields(2);
// STORAL.USE: user number.
inline constexpr records::Layout use = formats::storal::UseRecord::layout.firstFields(1);

}  // namespace check::layouts
