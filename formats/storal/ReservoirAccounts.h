// STORAL.IND, the reservoir accounts: five records, one per account in the allocation's order;
// exactly five are read.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::storal {

// Columns 1-9 ignored, the account's name, its space, its fill (AF) and its evaporation (AF).
struct ReservoirAccountRecord {
    static constexpr records::Layout layout{"9X,A18,3F10.0"};
    static constexpr int count = 5;
    // As storal-use writes it: the values with one decimal (a value written with its point reads
    // as written, so nothing is rounded away).
    static constexpr records::Layout written{"9X,A18,3F10.1"};

    std::string accountName;
    double accountSpace = 0, accountFill = 0;
    float accountEvaporation = 0;

    static ReservoirAccountRecord from(const records::Record& r) {
        return {std::string(r.a(0)), r.d(1), r.d(2), r.f(3)};
    }
    std::string line() const { return records::format(layout, padded(accountName, 18), accountSpace, accountFill, accountEvaporation); }
};

inline constexpr formats::Definition reservoirAccountsDefinition{"STORAL.IND", "ReservoirAccountRecord",
                                                                 ReservoirAccountRecord::layout,
    "accountName accountSpace accountFill accountEvaporation"};

}  // namespace formats::storal
