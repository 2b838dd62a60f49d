// Every record layout of the season files and the carried-over files, for the tools that list
// them.
#pragma once

#include "formats/flow/CanalTotals.h"
#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "formats/flow/SystemTotals.h"

namespace formats::flow {

inline constexpr const Definition* totalsDefinitions[] = {&systemTotalsDefinition, &canalTotalsDefinition,
                                                          &carriedDiversionsDefinition, &carriedReservoirsDefinition,
                                                          &carriedSystemDefinition};

}  // namespace formats::flow
