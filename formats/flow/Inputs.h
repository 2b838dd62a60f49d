// Every record layout of the flow-accounting program's input files, for the tools that list
// them.
#pragma once

#include "formats/flow/ControlFile.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/RightsFile.h"

namespace formats::flow {

inline constexpr const Definition* inputDefinitions[] = {
    &runControlDefinition,   &integerGroupDefinition, &reachNameDefinition, &reservoirNameDefinition,
    &diversionListDefinition, &rightsFileDefinition,  &dailyFlowsDefinition, &dailyDiversionsDefinition,
    &dailyReservoirsDefinition,
};

}  // namespace formats::flow
