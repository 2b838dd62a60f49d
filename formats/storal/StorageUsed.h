// STORAL.USE, the storage the users used in the season: records in the order of STORAL.SPA, a
// user may be missing. The frame is that of the flow-accounting program's carried-over
// diversion file FLOWAC.ALD: number in columns 1-8, a type character and a date key in columns
// 9-16 (skipped here), the storage used to date in columns 17-26.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::storal {

// The user's number and the storage it used (AF, single precision).
struct UseRecord {
    static constexpr records::Layout layout{"I8,8X,F10.0"};

    int userNumber = 0;
    float storageUsed = 0;

    static constexpr auto fields =
        std::tuple{field("userNumber", &UseRecord::userNumber), field("storageUsed", &UseRecord::storageUsed)};

    static UseRecord from(const records::Record& r) { return fromRecord<UseRecord>(r); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition storageUsedDefinition{"STORAL.USE", "UseRecord", UseRecord::layout,
                                                           namesOf<UseRecord>};

}  // namespace formats::storal
