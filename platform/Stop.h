// The one way a program ends: an orderly stop with its exit status and whether the operator
// must press Enter first. Whoever stops the run has written its message already.
#pragma once

#include <functional>

#include "platform/Console.h"

namespace platform {

struct Stop {
    int status;  // 0 normal end (also a listing-only run), 1 bad or inconsistent input
    bool pause;  // the console shows the pause prompt and waits for Enter
};

// Runs `body` and ends through its Stop, the one it returns at the normal end or the one it
// throws to stop early: pauses when the stop asks for it and `pauses` allows it (the legacy
// build never pauses), flushes the console and returns the exit status. A FileError or
// records::ReadError that no one turned into a stop ends with status 1 and its message on
// standard error; any other exception is a fault of the program (status 2).
int runProgram(Console& console, bool pauses, const std::function<Stop()>& body);

}  // namespace platform
