// Readers of the storage-allocation input files: the user list (STORAL.SPA), the carryover
// (STORAL.CRY), STORAL.UNC, the reservoir accounts (STORAL.IND) and the storage used
// (STORAL.USE), with the records of formats/storal. What they find wrong goes to a sink: the
// program's sink (RefusalSink, the readers without a sink argument) ends the run with a
// Refusal at the first problem; a collecting sink hears of every problem and the reading goes
// on as far as the file allows.
#pragma once

#include "platform/Files.h"
#include "records/Problems.h"
#include "storage/Storal.h"

namespace storage {

// The program's sink: a problem is thrown as its Refusal (with the pause when the problem asks
// for it); a field that is not a number ends the run without it.
class RefusalSink : public records::ProblemSink {
public:
    void error(records::Problem problem) override { throw Refusal{std::move(problem)}; }
};

// Reads the users up to the end of the file or a zero user number, and notes the positions of
// the users with fixed roles. Refuses an 81st user, a list without 13201991, and 13203000 or
// 13209480 without its partner.
void readUsers(platform::InputFile& spa, Storal& s, records::ProblemSink& sink);
void readUsers(platform::InputFile& spa, Storal& s);

// Reads one CarryoverRecord per user. False when the file ends before the last user (the users
// not reached keep zero carryover, transfer and rental pool). Refuses a record whose number is
// not the user's.
bool readCarryover(platform::InputFile& cry, Storal& s, records::ProblemSink& sink);
bool readCarryover(platform::InputFile& cry, Storal& s);

// Reads the first record of STORAL.UNC; an empty file or an unreadable record is refused.
void readUnc(platform::InputFile& unc, records::ProblemSink& sink);
void readUnc(platform::InputFile& unc);

// Reads the five ReservoirAccountRecords. Refuses a file of fewer than five (without pause).
void readAccounts(platform::InputFile& ind, Storal& s, records::ProblemSink& sink);
void readAccounts(platform::InputFile& ind, Storal& s);

// Matches STORAL.USE to the users in list order (a record not matched is held for the next
// user) and sums the use of the class E users into classEUse. Refuses an unreadable record.
void readStorageUsed(platform::InputFile& use, Storal& s, records::ProblemSink& sink);
void readStorageUsed(platform::InputFile& use, Storal& s);

}  // namespace storage
