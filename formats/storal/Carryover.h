// STORAL.CRY, the carryover of the year before: one record per user, in the order of STORAL.SPA.
#pragma once

#include <array>
#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::storal {

// The user's number (it must be the user's at the same position), column 9 ignored, the name
// (read and not used), the carryover of the five accounts, transfer and rental pool (AF).
struct CarryoverRecord {
    static constexpr records::Layout layout{"I8,1X,A18,F5.1,2F8.1,2F3.1,2F10.1"};
    static constexpr int accounts = 5;

    int userNumber = 0;
    std::string name;
    std::array<double, accounts> carryover{};  // accounts 1 to 5 at 0 to 4
    double transfer = 0, rentalPool = 0;

    static constexpr auto fields =
        std::tuple{field("userNumber", &CarryoverRecord::userNumber), field("name", &CarryoverRecord::name),
                   field("carryover", &CarryoverRecord::carryover), field("transfer", &CarryoverRecord::transfer),
                   field("rentalPool", &CarryoverRecord::rentalPool)};

    static CarryoverRecord from(const records::Record& r) { return fromRecord<CarryoverRecord>(r); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition carryoverDefinition{"STORAL.CRY", "CarryoverRecord", CarryoverRecord::layout,
                                                         namesOf<CarryoverRecord>};

}  // namespace formats::storal
