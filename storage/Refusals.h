// The problems the storage allocation stops on, each with its kind, its data and the program's
// message (the console line, with its leading blank). The readers hand them to their sink, the
// dialogue and the allocation throw them as a Refusal.
#pragma once

#include <string>

#include "platform/Files.h"
#include "records/Problems.h"

namespace storage {

// An 81st user of STORAL.SPA (the list holds at most 80).
records::Problem userBeyondList(const platform::InputFile& spa, int number);
// A user the list must hold (13201991), or one a listed user needs (13202995 for 13203000,
// 13210005 for 13209480: `needed`, `by`).
records::Problem userNotListed(int number);
records::Problem partnerNotListed(int needed, int by);
// The carryover record of user `found` where user `expected`'s was due.
records::Problem carryoverOfOtherUser(const platform::InputFile& cry, int found, int expected);
// STORAL.UNC empty, or its first record unreadable.
records::Problem uncUnreadable(const platform::InputFile& unc);
// STORAL.IND with fewer than its five records.
records::Problem accountsMissing(const platform::InputFile& ind, int read);
// An unreadable record of STORAL.USE (the field's problem, with the program's message).
records::Problem useUnreadable(records::Problem field);
// User 13201991 (at position `user` of the list) holding less STONY GATE space than the flood
// control answer Y cuts.
records::Problem floodCutBeyondSpace(int user, double space);
// The console answers the run cannot use: none at all where one is asked, or not a number.
records::Problem noAnswer(const std::string& message);
records::Problem answerNotANumber(const std::string& what, const std::string& text);

// The RUNAWAY line of an account whose allocation ran to its pass limit (without its line end).
std::string runawayMessage(const std::string& accountName);

}  // namespace storage
