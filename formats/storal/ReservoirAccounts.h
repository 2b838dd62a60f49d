// STORAL.IND, the reservoir accounts: five records, one per account in the allocation's order;
// exactly five are read.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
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

    static constexpr auto fields = std::tuple{field("accountName", &ReservoirAccountRecord::accountName),
                                              field("accountSpace", &ReservoirAccountRecord::accountSpace),
                                              field("accountFill", &ReservoirAccountRecord::accountFill),
                                              field("accountEvaporation", &ReservoirAccountRecord::accountEvaporation)};

    static ReservoirAccountRecord from(const records::Record& r) { return fromRecord<ReservoirAccountRecord>(r); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition reservoirAccountsDefinition{"STORAL.IND", "ReservoirAccountRecord",
                                                                 ReservoirAccountRecord::layout,
                                                                 namesOf<ReservoirAccountRecord>};

}  // namespace formats::storal
