// STORAL.UNC: one value in columns 22-30 of the first record; nothing else of the file is read,
// and the value takes no part in the allocation. The file must be there and its first record
// readable.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::storal {

struct UncRecord {
    static constexpr records::Layout layout{"21X,F9.1"};

    double value = 0;

    static constexpr auto fields = std::tuple{field("value", &UncRecord::value)};

    static UncRecord from(const records::Record& r) { return fromRecord<UncRecord>(r); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition uncDefinition{"STORAL.UNC", "first record", UncRecord::layout, namesOf<UncRecord>};

}  // namespace formats::storal
