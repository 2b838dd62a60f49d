/*
 * Each function here builds a records::Problem and returns it by value, leaving the caller to
 * report or throw it. Most start from make, which fills kind, file, line, message and pause, then
 * add the keys, counts or bounds the case has. Message text is either put together in place or
 * written through a Layout and stripped of its line end.
 */
#include "storage/Refusals.h"

#include <cstdio>

#include "formats/storal/UserList.h"
#include "records/Write.h"
#include "storage/Storal.h"

namespace storage {

namespace {

using records::Problem;

constexpr records::Layout carryoverMismatch{
    "' DIVERSION ',I8,' FROM STORAL.CRY IS DIFFERENT THAN DIVERSION ',I8,' FROM STORAL.SPA'"};
constexpr records::Layout runawayLine{"' RUNAWAY LOOP ALLOCATING ',A18,' STORAGE'"};

Problem make(Problem::Kind kind, std::string file, int line, std::string message, bool pause) {
    Problem p;
    p.kind = kind;
    p.file = std::move(file);
    p.line = line;
    p.message = std::move(message);
    p.pause = pause;
    return p;
}

// Takes off at most one line end, which records::format leaves on the text, because a Problem's
// message is kept without it.
std::string chomp(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

// The value held against the range 0 to 80 is the list size this user would bring about, 81, while
// the user number goes in key. The message spells out 80, so a new maxUsers needs a new text too.
Problem userBeyondList(const platform::InputFile& spa, int number) {
    Problem p = make(Problem::Kind::valueOutOfRange, spa.name(), spa.lineNo(),
                     " USER " + std::to_string(number) + " IN STORAL.SPA IS REFUSED: THE USER LIST HOLDS AT MOST 80 USERS",
                     true);
    p.key = number;
    p.value = maxUsers + 1;
    p.low = 0;
    p.high = maxUsers;
    p.bounded = true;
    return p;
}

Problem userNotListed(int number) {
    Problem p = make(Problem::Kind::missingRecord, "STORAL.SPA", 0,
                     " USER " + std::to_string(number) + " IS NOT IN STORAL.SPA; IT MUST BE IN THE USER LIST", true);
    p.key = number;
    return p;
}

Problem partnerNotListed(int needed, int by) {
    Problem p = make(Problem::Kind::missingRecord, "STORAL.SPA", 0,
                     " USER " + std::to_string(by) + " IS IN STORAL.SPA WITHOUT USER " + std::to_string(needed), true);
    p.key = needed;
    p.otherKey = by;
    return p;
}

// The message names found before expected, but key takes expected and otherKey takes found.
Problem carryoverOfOtherUser(const platform::InputFile& cry, int found, int expected) {
    Problem p = make(Problem::Kind::wrongRecord, cry.name(), cry.lineNo(),
                     chomp(records::format(carryoverMismatch, found, expected)), true);
    p.key = expected;
    p.otherKey = found;
    return p;
}

Problem uncUnreadable(const platform::InputFile& unc) {
    Problem p = make(unc.lineNo() == 0 ? Problem::Kind::fileEndsEarly : Problem::Kind::unreadableField, unc.name(),
                     unc.lineNo(), " ERR READING STORAL.UNC ", true);
    p.expectedCount = 1;
    return p;
}

Problem accountsMissing(const platform::InputFile& ind, int read) {
    Problem p = make(Problem::Kind::fileEndsEarly, ind.name(), 0,
                     " STORAL.IND HOLDS FEWER THAN FIVE RESERVOIR ACCOUNT RECORDS", false);
    p.count = read;
    p.expectedCount = accountCount;
    return p;
}

// Only message and pause are replaced; kind, file, line and columns stay as the reader set them.
Problem useUnreadable(Problem field) {
    field.message = " ERROR ENCOUNTERED READING STORAGE USED DATA";
    field.pause = true;
    return field;
}

// The user's list position serves as the line number. A space of 45000.04 becomes "45000.0" both
// in the message and in found.
Problem floodCutBeyondSpace(int user, double space) {
    char held[64];
    std::snprintf(held, sizeof held, "%.1f", space);
    Problem p = make(Problem::Kind::valueOutOfRange, "STORAL.SPA", user,
                     " USER 13201991 HOLDS ONLY " + std::string(held) +
                         " AF OF STONY GATE SPACE; THE FLOOD CONTROL ANSWER Y CUTS IT BY 60000 AF",
                     true);
    const records::Layout::Columns stonyGateSpace = formats::storal::SpaceRecord::layout.columnsOf(5);
    p.firstColumn = stonyGateSpace.first;
    p.lastColumn = stonyGateSpace.last;
    p.found = held;
    p.key = floodControlUser;
    return p;
}

Problem noAnswer(const std::string& message) { return make(Problem::Kind::badAnswer, "", 0, message, false); }

Problem answerNotANumber(const std::string& what, const std::string& text) {
    Problem p = make(Problem::Kind::badAnswer, "", 0, " THE " + what + " \"" + text + "\" IS NOT A NUMBER", false);
    p.found = text;
    return p;
}

std::string runawayMessage(const std::string& accountName) { return chomp(records::format(runawayLine, accountName)); }

}  // namespace storage
