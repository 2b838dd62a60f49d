// CARRYOUT, the carryover file written at the end of a run on request: one record per user in
// list order. No part of the system reads it.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Write.h"

namespace formats::storal {

// The user's number and name, and its carryover in QUARRYGAP, MERRIVAL RANCH and STONY GATE
// (AF); only these first three value fields are filled, and the line ends after them.
struct CarryoutRecord {
    static constexpr records::Layout layout{"I8,1X,A18,6F10.1"};

    int userNumber = 0;
    std::string userName;
    double quarryGap = 0, merrivalRanch = 0, stonyGate = 0;

    static constexpr auto fields =
        std::tuple{field("userNumber", &CarryoutRecord::userNumber), field("userName", &CarryoutRecord::userName),
                   field("quarryGap", &CarryoutRecord::quarryGap), field("merrivalRanch", &CarryoutRecord::merrivalRanch),
                   field("stonyGate", &CarryoutRecord::stonyGate)};

    static void append(std::string& out, int userNumber, const std::string& userName, double quarryGap,
                       double merrivalRanch, double stonyGate) {
        records::append(out, layout, userNumber, userName, quarryGap, merrivalRanch, stonyGate);
    }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition carryoutDefinition{"CARRYOUT", "CarryoutRecord", CarryoutRecord::layout,
                                                        namesOf<CarryoutRecord>};

}  // namespace formats::storal
