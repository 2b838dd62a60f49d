// STORAL.SPA, the user list: one record per user, read up to the end of the file or a record
// whose user number is zero (that record is no user). Its order is the order of the users in
// every other file and table of the allocation.
#pragma once

#include <array>
#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::storal {

// The user's number, class code ("E", "S" or another character), name, and space in the five
// reservoir accounts (AF).
struct SpaceRecord {
    static constexpr records::Layout layout{"I8,A1,A18,5F9.0"};
    static constexpr int accounts = 5;

    int userNumber = 0;
    char userClass = ' ';
    std::string userName;
    std::array<double, accounts> space{};  // accounts 1 to 5 at 0 to 4

    static constexpr auto fields =
        std::tuple{field("userNumber", &SpaceRecord::userNumber), field("userClass", &SpaceRecord::userClass),
                   field("userName", &SpaceRecord::userName), field("space", &SpaceRecord::space)};

    static SpaceRecord from(const records::Record& r) { return fromRecord<SpaceRecord>(r); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr formats::Definition userListDefinition{"STORAL.SPA", "SpaceRecord", SpaceRecord::layout,
                                                        namesOf<SpaceRecord>};

}  // namespace formats::storal
