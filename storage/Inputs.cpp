// Readers of STORAL.SPA, STORAL.CRY, STORAL.UNC, STORAL.IND and STORAL.USE.
#include "storage/Inputs.h"

#include <optional>

#include "formats/storal/Carryover.h"
#include "formats/storal/ReservoirAccounts.h"
#include "formats/storal/StorageUsed.h"
#include "formats/storal/Unc.h"
#include "formats/storal/UserList.h"
#include "records/Message.h"
#include "records/Write.h"
#include "storage/Refusals.h"

namespace storage {

namespace {

using namespace formats::storal;

// The next record of `layout`; false at the end of the file. An unreadable field goes to the
// sink (the program's stops there) and the record after it is read in its place.
bool nextRecord(platform::InputFile& f, const records::Layout& layout, records::Record& r, records::ProblemSink& sink) {
    // With the program's sink, `error` throws out of this loop, so only a sink that returns brings
    // a second pass. The loop ends when a record reads cleanly or the file ends, so a bad last
    // record is reported and then gives false.
    for (;;) {
        try {
            return f.read(layout, r);
        } catch (const records::ReadError& e) {
            sink.error(records::unreadableField(e));
        }
    }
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
            // Slot k of `otherExempt` belongs to entry k of `otherExemptUsers`, so the two must
            // keep the same order. A number found in neither the cases nor this list leaves the
            // roles unchanged.
            for (std::size_t k = 0; k < otherExemptUsers.size(); ++k)
                if (otherExemptUsers[k] == number) roles.otherExempt[k] = i;
    }
}

}  // namespace

void readUsers(platform::InputFile& spa, Storal& s, records::ProblemSink& sink) {
    // Users and roles are reset together because the roles are positions in this list; an old
    // position would point at the wrong user.
    s.users.clear();
    s.roles = FixedRoles{};
    records::Record rec;
    while (nextRecord(spa, SpaceRecord::layout, rec, sink)) {
        const SpaceRecord record = SpaceRecord::from(rec);
        // Tested before the limit below, so a zero record after a full list of 80 ends it instead
        // of being refused.
        if (record.userNumber == 0) break;
        // With a collecting sink each further user is reported and dropped, and takes no role.
        if (s.userCount() >= maxUsers) {
            sink.error(userBeyondList(spa, record.userNumber));
            continue;
        }
        User u;
        u.userNumber = record.userNumber;
        u.userClass = record.userClass;
        u.userName = record.userName;
        // Accounts are numbered from 1 in the state and from 0 in the record, hence r - 1 here and
        // in readCarryover.
        for (int r = 1; r <= accountCount; ++r) u.space[r] = record.space[static_cast<std::size_t>(r - 1)];
        s.users.push_back(std::move(u));
        // The count already includes the user just added, so it is that user's 1-based position.
        noteRole(s.roles, record.userNumber, s.userCount());
    }
    // Position 0 means not listed. These checks wait for the whole list because the records may
    // come in any order.
    if (s.roles.floodControlUser == 0)
        sink.error(userNotListed(floodControlUser));
    // The check runs one way: the partner listed without its main user is accepted.
    if (s.roles.mainCanal != 0 && s.roles.mainCanalPart == 0)
        sink.error(partnerNotListed(mainCanalPart, mainCanal));
    if (s.roles.otherCanal != 0 && s.roles.otherCanalPart == 0)
        sink.error(partnerNotListed(otherCanalPart, otherCanal));
}

bool readCarryover(platform::InputFile& cry, Storal& s, records::ProblemSink& sink) {
    records::Record rec;
    // Records pair with users by position, so the file must follow the order of the user list. A
    // mismatched record is still used up, and the next user gets the next record.
    for (User& u : s.users) {
        if (!nextRecord(cry, CarryoverRecord::layout, rec, sink)) return false;
        const CarryoverRecord record = CarryoverRecord::from(rec);
        if (record.userNumber != u.userNumber) {
            sink.error(carryoverOfOtherUser(cry, record.userNumber, u.userNumber));
            continue;  // the user keeps zero carryover
        }
        for (int r = 1; r <= accountCount; ++r) u.carryover[r] = record.carryover[static_cast<std::size_t>(r - 1)];
        u.transfer = record.transfer;
        u.rentalPool = record.rentalPool;
    }
    // True says that there was a record for every user, not that every number matched.
    return true;
}

void readUnc(platform::InputFile& unc, records::ProblemSink& sink) {
    records::Record rec;
    bool read = false;
    try {
        read = unc.read(UncRecord::layout, rec);
    } catch (const records::ReadError&) {
        // An unreadable record and an empty file end in the same message, and no second record is
        // tried. The values read are not kept.
        read = false;
    }
    if (!read) sink.error(uncUnreadable(unc));
}

void readAccounts(platform::InputFile& ind, Storal& s, records::ProblemSink& sink) {
    records::Record rec;
    for (int r = 1; r <= ReservoirAccountRecord::count; ++r) {
        if (!nextRecord(ind, ReservoirAccountRecord::layout, rec, sink)) {
            // r - 1 is the number of records read before the end; their accounts stay filled in.
            sink.error(accountsMissing(ind, r - 1));
            return;
        }
        const ReservoirAccountRecord record = ReservoirAccountRecord::from(rec);
        ReservoirAccount& a = s.accounts[r];
        a.accountName = record.accountName;
        a.accountSpace = record.accountSpace;
        a.accountFill = record.accountFill;
        a.accountEvaporation = record.accountEvaporation;
    }
}

void readStorageUsed(platform::InputFile& use, Storal& s, records::ProblemSink& sink) {
    std::optional<UseRecord> held;
    bool ended = false;
    s.classEUse = 0;
    records::Record rec;
    for (User& u : s.users) {
        // Reads only when no record is waiting, so a record held for an earlier user is offered to
        // this one first. `ended` prevents further reads once the file is used up.
        while (!held && !ended) {
            try {
                if (use.read(UseRecord::layout, rec))
                    held = UseRecord::from(rec);
                else
                    ended = true;
            } catch (const records::ReadError& e) {
                sink.error(useUnreadable(records::unreadableField(e)));  // a collecting sink: the next record is read in its place
            }
        }
        if (held && held->userNumber == u.userNumber) {
            u.storageUsed = held->storageUsed;
            // Releasing the record lets the next user read a new one.
            held.reset();
        } else {
            // Written even when nothing matches, so a value from an earlier reading does not
            // remain.
            u.storageUsed = 0;
        }
        if (u.userClass == 'E') s.classEUse = s.classEUse + u.storageUsed;
    }
}

void readUsers(platform::InputFile& spa, Storal& s) {
    // `error` throws on this sink, so the paths that carry on after a problem are not taken in
    // this and the following overloads.
    RefusalSink stop;
    readUsers(spa, s, stop);
}
bool readCarryover(platform::InputFile& cry, Storal& s) {
    RefusalSink stop;
    return readCarryover(cry, s, stop);
}
void readUnc(platform::InputFile& unc) {
    RefusalSink stop;
    readUnc(unc, stop);
}
void readAccounts(platform::InputFile& ind, Storal& s) {
    RefusalSink stop;
    readAccounts(ind, s, stop);
}
void readStorageUsed(platform::InputFile& use, Storal& s) {
    RefusalSink stop;
    readStorageUsed(use, s, stop);
}

}  // namespace storage
