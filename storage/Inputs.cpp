// Readers of STORAL.SPA, STORAL.CRY, STORAL.UNC, STORAL.IND and STORAL.USE.
#include "storage/Inputs.h"

#include <optional>

#include "records/Write.h"

namespace storage {

namespace {

// SpaceRecord: user number, class, name, space in the five accounts.
constexpr records::Layout spaceRecord{"I8,A1,A18,5F9.0"};
// CarryoverRecord: user number, name (not used), carryover of the five accounts, transfer,
// rental pool.
constexpr records::Layout carryoverRecord{"I8,1X,A18,F5.1,2F8.1,2F3.1,2F10.1"};
constexpr records::Layout carryoverMismatch{
    "' DIVERSION ',I8,' FROM STORAL.CRY IS DIFFERENT THAN DIVERSION ',I8,' FROM STORAL.SPA'"};
constexpr records::Layout uncRecord{"21X,F9.1"};
// ReservoirAccountRecord: name, space, fill, evaporation.
constexpr records::Layout reservoirAccountRecord{"9X,A18,3F10.0"};
// UseRecord: user number, storage used (the type and date columns are skipped).
constexpr records::Layout useRecord{"I8,8X,F10.0"};

std::string chomp(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Notes user i (1-based) when its number has a fixed role; a later record with the same number
// takes the role over.
void noteRole(FixedRoles& roles, int number, int i) {
    switch (number) {
        case floodControlUser: roles.floodControlUser = i; break;
        case bankUser: roles.bankUser = i; break;
        case classETotalUser: roles.classETotalUser = i; break;
        case mainCanal: roles.mainCanal = i; break;
        case mainCanalPart: roles.mainCanalPart = i; break;
        case otherCanal: roles.otherCanal = i; break;
        case otherCanalPart: roles.otherCanalPart = i; break;
        default:
            for (std::size_t k = 0; k < otherExemptUsers.size(); ++k)
                if (otherExemptUsers[k] == number) roles.otherExempt[k] = i;
    }
}

}  // namespace

void readUsers(platform::InputFile& spa, Storal& s) {
    s.users.clear();
    s.roles = FixedRoles{};
    records::Record rec;
    while (spa.read(spaceRecord, rec)) {
        int number = rec.i(0);
        if (number == 0) break;
        if (s.userCount() >= maxUsers)
            throw Refusal{" USER " + std::to_string(number) +
                              " IN STORAL.SPA IS REFUSED: THE USER LIST HOLDS AT MOST 80 USERS",
                          true};
        User u;
        u.userNumber = number;
        u.userClass = rec.a(1)[0];
        u.userName = std::string(rec.a(2));
        for (int r = 1; r <= accountCount; ++r) u.space[r] = rec.d(2 + r);
        s.users.push_back(std::move(u));
        noteRole(s.roles, number, s.userCount());
    }
    if (s.roles.floodControlUser == 0)
        throw Refusal{" USER 13201991 IS NOT IN STORAL.SPA; IT MUST BE IN THE USER LIST", true};
    if (s.roles.mainCanal != 0 && s.roles.mainCanalPart == 0)
        throw Refusal{" USER 13203000 IS IN STORAL.SPA WITHOUT USER 13202995", true};
    if (s.roles.otherCanal != 0 && s.roles.otherCanalPart == 0)
        throw Refusal{" USER 13209480 IS IN STORAL.SPA WITHOUT USER 13210005", true};
}

bool readCarryover(platform::InputFile& cry, Storal& s) {
    records::Record rec;
    for (User& u : s.users) {
        if (!cry.read(carryoverRecord, rec)) return false;
        if (rec.i(0) != u.userNumber)
            throw Refusal{chomp(records::format(carryoverMismatch, rec.i(0), u.userNumber)), true};
        for (int r = 1; r <= accountCount; ++r) u.carryover[r] = rec.d(1 + r);
        u.transfer = rec.d(7);
        u.rentalPool = rec.d(8);
    }
    return true;
}

void readUnc(platform::InputFile& unc) {
    records::Record rec;
    bool read = false;
    try {
        read = unc.read(uncRecord, rec);
    } catch (const records::ReadError&) {
        read = false;
    }
    if (!read) throw Refusal{" ERR READING STORAL.UNC ", true};
}

void readAccounts(platform::InputFile& ind, Storal& s) {
    records::Record rec;
    for (int r = 1; r <= accountCount; ++r) {
        if (!ind.read(reservoirAccountRecord, rec))
            throw Refusal{" STORAL.IND HOLDS FEWER THAN FIVE RESERVOIR ACCOUNT RECORDS", false};
        ReservoirAccount& a = s.accounts[r];
        a.accountName = std::string(rec.a(0));
        a.accountSpace = rec.d(1);
        a.accountFill = rec.d(2);
        a.accountEvaporation = rec.f(3);
    }
}

void readStorageUsed(platform::InputFile& use, Storal& s) {
    struct Held {
        int number;
        float storageUsed;
    };
    std::optional<Held> held;
    bool ended = false;
    s.classEUse = 0;
    for (User& u : s.users) {
        if (!held && !ended) {
            records::Record rec;
            bool got = false;
            try {
                got = use.read(useRecord, rec);
            } catch (const records::ReadError&) {
                throw Refusal{" ERROR ENCOUNTERED READING STORAGE USED DATA", true};
            }
            if (got)
                held = Held{rec.i(0), rec.f(1)};
            else
                ended = true;
        }
        if (held && held->number == u.userNumber) {
            u.storageUsed = held->storageUsed;
            held.reset();
        } else {
            u.storageUsed = 0;
        }
        if (u.userClass == 'E') s.classEUse = s.classEUse + u.storageUsed;
    }
}

}  // namespace storage
