// The one way a program ends: an orderly stop with its exit status and whether the operator
// must press Enter first. Whoever stops the run has written its message already.
#pragma once

#include <functional>
#include <string>

#include "platform/Console.h"

namespace platform {

struct Stop {
    int status;  // 0 normal end (also a listing-only run), 1 bad or inconsistent input
    bool pause;  // the console shows the pause prompt and waits for Enter
};

// The start of every program's main: descriptors 0 to 2 that are closed are opened on the null
// device, so that no file of the run takes their place; a write to a closed pipe is an error
// of that write (a stop with a message), not the end of the process. A fault build also takes
// its fault plan from the arguments here (platform/Faults.h).
void startProgram(int& argc, char** argv);

// A failure found where it cannot be thrown (closing a file): said on standard error, and the
// run ends with status 1 and no pause.
void reportLateFailure(const std::string& message);

// Runs `body` and ends through its Stop, the one it returns at the normal end or the one it
// throws to stop early: pauses when the stop asks for it and `pauses` allows it (the legacy
// build never pauses), flushes the console and returns the exit status. A FileError or
// records::ReadError that no one turned into a stop ends with status 1 and its message on
// standard error, and so does running out of memory; any other exception is a fault of the
// program (status 2). A failure of the console itself ends the run likewise, without the pause.
// `summary`, when given, is called at every end before the pause (the run summary on standard
// error).
int runProgram(Console& console, bool pauses, const std::function<Stop()>& body,
               const std::function<void()>& summary = {});

}  // namespace platform
