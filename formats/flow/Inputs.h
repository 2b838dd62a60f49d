// Every record layout of the flow-accounting program's input files, for the tools that list
// them.
#pragma once

#include <string_view>

#include "formats/flow/CanalTotals.h"
#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "formats/flow/ControlFile.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/RightsFile.h"
#include "formats/flow/SystemTotals.h"

namespace formats::flow {

inline constexpr const Definition* inputDefinitions[] = {
    &runControlDefinition,   &integerGroupDefinition, &reachNameDefinition, &reservoirNameDefinition,
    &diversionListDefinition, &rightsFileDefinition,  &dailyFlowsDefinition, &dailyDiversionsDefinition,
    &dailyReservoirsDefinition,
};

// The eleven input files of a run, in the order the program checks and opens them: the control
// file, the diversion list, the two season files, the rights, the three daily files and the
// three carried-over files.
inline constexpr std::string_view runInputFiles[] = {
    runControlDefinition.file,       diversionListDefinition.file,     systemTotalsDefinition.file,
    canalTotalsDefinition.file,      rightsFileDefinition.file,        dailyFlowsDefinition.file,
    dailyDiversionsDefinition.file,  dailyReservoirsDefinition.file,   carriedDiversionsDefinition.file,
    carriedReservoirsDefinition.file, carriedSystemDefinition.file,
};
inline constexpr int runInputFileCount = static_cast<int>(std::size(runInputFiles));

}  // namespace formats::flow
