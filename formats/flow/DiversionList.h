// FLOWAC.DPL, the diversion list: one record per diversion (party or canal), in ascending
// order of the diversion number; diversionCount records, then extraDiversionRecords more of the
// same layout that are read and not used.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

struct DiversionRecord {
    static constexpr records::Layout layout{"2I10,I3,2X,4A4"};

    int divNumber = 0;
    int divReach = 0;   // 0: a diversion without a reach
    int divType = 0;    // 0: an ordinary measured diversion
    std::string divName;  // 16 characters

    static DiversionRecord from(const records::Record& r) {
        DiversionRecord d;
        d.divNumber = r.i(0);
        d.divReach = r.i(1);
        d.divType = r.i(2);
        for (int k = 3; k < 7; ++k) d.divName += r.a(k);
        return d;
    }
    // The record as the file holds it, with its line end.
    std::string line() const { return records::format(layout, divNumber, divReach, divType, padded(divName, 16)); }
};

inline constexpr Definition diversionListDefinition{"FLOWAC.DPL", "diversion", DiversionRecord::layout,
                                                    "divNumber divReach divType divName"};

}  // namespace formats::flow
