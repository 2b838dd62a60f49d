// The columns the checker names, from the files' definitions.
#pragma once

#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "formats/flow/RightsFile.h"
#include "formats/storal/Carryover.h"
#include "formats/storal/ReservoirAccounts.h"
#include "formats/storal/StorageUsed.h"
#include "formats/storal/UserList.h"
#include "records/Layout.h"

namespace check::layouts {

// The number and the date key of every record of FLOWAC.ALD, .ALR and .ALM.
inline constexpr records::Layout::Columns carriedNumber = formats::flow::CarriedDiversionRecord::layout.columnsOf(0);
inline constexpr records::Layout::Columns carriedDate = formats::flow::CarriedDiversionRecord::layout.columnsOf(2);
// FLOWAC.RTS: the priority date (year, month, day) and the diversion number.
inline constexpr records::Layout::Columns rightYear = formats::flow::RightRecord::layout.columnsOf(0);
inline constexpr records::Layout::Columns rightDay = formats::flow::RightRecord::layout.columnsOf(2);
inline constexpr records::Layout::Columns rightDiversion = formats::flow::RightRecord::layout.columnsOf(4);
// STORAL.CRY: the user's name.
inline constexpr records::Layout::Columns carryoverName = formats::storal::CarryoverRecord::layout.columnsOf(1);
// STORAL.SPA: the number and the STONY GATE space (the third of the five); STORAL.IND: the fill.
inline constexpr records::Layout::Columns userNumber = formats::storal::SpaceRecord::layout.columnsOf(0);
inline constexpr records::Layout::Columns stonyGateSpace = formats::storal::SpaceRecord::layout.columnsOf(5);
inline constexpr records::Layout::Columns accountFill = formats::storal::ReservoirAccountRecord::layout.columnsOf(2);

}  // namespace check::layouts
