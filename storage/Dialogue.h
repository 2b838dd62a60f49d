// The operator's dialogue of the storage allocation: the year, the flood-control questions, the
// late-season fill and the carryover-file question. End of input where an answer is needed
// (year, fill, a repeated question) is refused without pause.
#pragma once

#include <string>

#include "platform/Console.h"
#include "storage/Allocation.h"
#include "storage/Storal.h"

namespace storage {

// Asks for the year (columns 1-4 of the answer).
int askYear(platform::Console& console);

// Asks whether reservoir account r (MERRIVAL RANCH or STONY GATE) failed to fill because of a
// flood-control operation, repeating the question until the answer is Y or N.
bool askFloodControl(platform::Console& console, int r);

// The late-season fill entry: lateFill of the accounts as the operator enters them.
void askLateFill(platform::Console& console, Storal& s);

// Whether the operator wants CARRYOUT.
bool askCarryout(platform::Console& console);

// The console lines of the fill allocation: per account the HAS FILL warning, a line for every
// pass (its number and the amount left) and the RUNAWAY line, each ending in '\n'.
std::string fillTraceText(const Storal& s, const FillTrace& trace);

// An echoed value: one blank, then the value with one decimal and no padding.
std::string echoValue(double value);

}  // namespace storage
