// FLOWAC.DPL, the diversion list: one record per diversion (party or canal), in ascending
// order of the diversion number; diversionCount records, then extraDiversionRecords more of the
// same layout that are read and not used.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

struct DiversionRecord {
    static constexpr records::Layout layout{"2I10,I3,2X,4A4"};

    int divNumber = 0;
    int divReach = 0;   // 0: a diversion without a reach
    int divType = 0;    // 0: an ordinary measured diversion
    std::string divName;  // 16 characters

    static constexpr auto fields =
        std::tuple{field("divNumber", &DiversionRecord::divNumber), field("divReach", &DiversionRecord::divReach),
                   field("divType", &DiversionRecord::divType), field("divName", &DiversionRecord::divName)};

    static DiversionRecord from(const records::Record& r) { return fromRecord<DiversionRecord>(r); }
    // The record as the file holds it, with its line end.
    std::string line() const { return lineOf(*this); }
};

inline constexpr Definition diversionListDefinition{"FLOWAC.DPL", "diversion", DiversionRecord::layout,
                                                    namesOf<DiversionRecord>};

}  // namespace formats::flow
