// The record layouts the checker reads on its own (dates and values of the daily files, the
// numbers and dates of the carried-over files, the names of STORAL.CRY, STORAL.USE's numbers)
// and the columns it names, all from the files' definitions.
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

// The daily records as the readers read them: number, flag, date, the first value (and the
// reservoirs' evaporation and precipitation).
inline constexpr const records::Layout& flow = formats::flow::FlowRecord::read;
inline constexpr const records::Layout& diversion = formats::flow::DiversionDayRecord::read;
inline constexpr const records::Layout& reservoir = formats::flow::ReservoirDayRecord::read;
// Number, flag, date key: the start of every record of FLOWAC.ALD, .ALR and .ALM.
inline constexpr records::Layout carriedDiversion = formats::flow::CarriedDiversionRecord::layout.firstFields(3);
inline constexpr records::Layout carriedReservoir = formats::flow::ReservoirRecord::carried.firstFields(3);
inline constexpr records::Layout carriedSystem = formats::flow::SystemRecord::withValues(0);
inline constexpr records::Layout::Columns carriedNumber = carriedDiversion.columnsOf(0);
inline constexpr records::Layout::Columns carriedDate = carriedDiversion.columnsOf(2);
// FLOWAC.RTS: the priority date (year, month, day) and the diversion number.
inline constexpr records::Layout::Columns rightYear = formats::flow::RightRecord::layout.columnsOf(0);
inline constexpr records::Layout::Columns rightDay = formats::flow::RightRecord::layout.columnsOf(2);
inline constexpr records::Layout::Columns rightDiversion = formats::flow::RightRecord::layout.columnsOf(4);
// STORAL.CRY: user number, name.
inline constexpr records::Layout carryover = formats::storal::CarryoverRecord::layout.firstFields(2);
inline constexpr records::Layout::Columns carryoverName = carryover.columnsOf(1);
// STORAL.USE: user number.
inline constexpr records::Layout use = formats::storal::UseRecord::layout.firstFields(1);
// STORAL.SPA: the number and the STONY GATE space (the third of the five); STORAL.IND: the fill.
inline constexpr records::Layout::Columns userNumber = formats::storal::SpaceRecord::layout.columnsOf(0);
inline constexpr records::Layout::Columns stonyGateSpace = formats::storal::SpaceRecord::layout.columnsOf(5);
inline constexpr records::Layout::Columns accountFill = formats::storal::ReservoirAccountRecord::layout.columnsOf(2);

}  // namespace check::layouts
