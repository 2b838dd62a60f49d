// STORAL.CRY, the carryover of the year before: one record per user, in the order of STORAL.SPA.
#pragma once

#include <array>
#include <string>

#include "formats/Definition.h"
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

    static CarryoverRecord from(const records::Record& r) {
        CarryoverRecord c{r.i(0), std::string(r.a(1)), {}, r.d(7), r.d(8)};
        for (int k = 0; k < accounts; ++k) c.carryover[static_cast<std::size_t>(k)] = r.d(2 + k);
        return c;
    }
    std::string line() const { return records::format(layout, userNumber, padded(name, 18), carryover, transfer, rentalPool); }
};

inline constexpr formats::Definition carryoverDefinition{"STORAL.CRY", "CarryoverRecord", CarryoverRecord::layout,
    "userNumber name"};

}  // namespace formats::storal
