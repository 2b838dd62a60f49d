// Readers of the storage-allocation input files: the user list (STORAL.SPA), the carryover
// (STORAL.CRY), STORAL.UNC, the reservoir accounts (STORAL.IND) and the storage used
// (STORAL.USE). A field that is not a number throws records::ReadError; the other refusals of
// the run throw Refusal.
#pragma once

#include "platform/Files.h"
#include "storage/Storal.h"

namespace storage {

// Reads the users up to the end of the file or a zero user number, and notes the positions of
// the users with fixed roles. Refuses an 81st user, a list without 13201991, and 13203000 or
// 13209480 without its partner.
void readUsers(platform::InputFile& spa, Storal& s);

// Reads one CarryoverRecord per user. False when the file ends before the last user (the users
// not reached keep zero carryover, transfer and rental pool). Refuses a record whose number is
// not the user's.
bool readCarryover(platform::InputFile& cry, Storal& s);

// Reads the first record of STORAL.UNC; an empty file or an unreadable record is refused.
void readUnc(platform::InputFile& unc);

// Reads the five ReservoirAccountRecords. Refuses a file of fewer than five (without pause).
void readAccounts(platform::InputFile& ind, Storal& s);

// Matches STORAL.USE to the users in list order (a record not matched is held for the next
// user) and sums the use of the class E users into classEUse. Refuses an unreadable record.
void readStorageUsed(platform::InputFile& use, Storal& s);

}  // namespace storage
