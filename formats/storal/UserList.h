// STORAL.SPA, the user list: one record per user, read up to the end of the file or a record
// whose user number is zero (that record is no user). Its order is the order of the users in
// every other file and table of the allocation.
#pragma once

#include <array>
#include <string>

#include "formats/Definition.h"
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

    static SpaceRecord from(const records::Record& r) {
        SpaceRecord s{r.i(0), r.a(1)[0], std::string(r.a(2)), {}};
        for (int k = 0; k < accounts; ++k) s.space[static_cast<std::size_t>(k)] = r.d(3 + k);
        return s;
    }
    std::string line() const { return records::format(layout, userNumber, userClass, padded(userName, 18), space); }
};

inline constexpr formats::Definition userListDefinition{"STORAL.SPA", "SpaceRecord", SpaceRecord::layout,
    "userNumber userClass userName"};

}  // namespace formats::storal
