// FLOCAN.IND, the season file of the diversions' storage totals: the storage remaining of
// diversions 1 to diversionCount in the order of the diversion list, one group of values laid
// out as the groups of FLOSYS.IND (TotalsLine: eight values of ten columns to a line).
#pragma once

#include "formats/flow/SystemTotals.h"

namespace formats::flow {

using CanalTotalsLine = TotalsLine;

inline constexpr Definition canalTotalsDefinition{"FLOCAN.IND", "divStorageRemaining", CanalTotalsLine::layout};

}  // namespace formats::flow
