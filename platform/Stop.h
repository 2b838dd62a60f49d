// The one way a program ends: an orderly stop with its exit status, whether the operator must
// press Enter first, and the problem it stops on. Whoever stops the run has written the
// problem's message to the report or the console already; runProgram writes it to standard
// error.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Console.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace platform {

struct Stop {
    Stop(int status, bool pause) : status(status), pause(pause) {}
    Stop(int status, bool pause, records::Problem problem)
        : status(status), pause(pause), problem(std::move(problem)) {}

    int status;  // 0 normal end (also a listing-only run), 1 bad or inconsistent input
    bool pause;  // the console shows the pause prompt and waits for Enter
    // The problem the run stops on (its message may be empty: a stop without a message). None at
    // the normal end, and none for a stop after problems told to a sink that went on.
    std::optional<records::Problem> problem;
};

// The stop on a problem: status 1, with the pause when the problem asks for it.
inline Stop stopOn(records::Problem problem) {
    const bool pause = problem.pause;
    return Stop{1, pause, std::move(problem)};
}

// The files a run cannot start with, in the programs' words: " FILE <name> NOT FOUND",
// " FILE <name> ALREADY EXISTS", and any other fault of opening or creating one (" <what>").
records::Problem missingFile(const std::string& name);
records::Problem existingFile(const std::string& name);
records::Problem unusableFile(const FileError& e);
// The problem of a file that cannot be opened or created, by its kind.
records::Problem fileProblem(const FileError& e);

// The start of every program's main: descriptors 0 to 2 that are closed are opened on the null
// device, so that no file of the run takes their place; a write to a closed pipe is an error
// of that write (a stop with a message), not the end of the process. A fault build also takes
// its fault plan from the arguments here (platform/Faults.h).
void startProgram(int& argc, char** argv);
// Installed by startProgram: an allocation that fails where no handler of the run can catch it
// (before the run starts, or in a destructor) stops the process as runProgram stops a run out of
// memory, with the message and status 1, not with an abort.
void stopOnUncaughtOutOfMemory();

// A failure found where it cannot be thrown (closing a file): said on standard error, and the
// run ends with status 1 and no pause.
void reportLateFailure(const std::string& message);

// Runs `body` and ends through its Stop, the one it returns at the normal end or the one it
// throws to stop early (its problem's message, when it has one, goes to standard error): pauses when the stop asks for it and `pauses` allows it (the legacy
// build never pauses), flushes the console and returns the exit status. A FileError or
// records::ReadError that no one turned into a stop ends with status 1 and its message on
// standard error, and so does running out of memory; any other exception is a fault of the
// program (status 2). A failure of the console itself ends the run likewise, without the pause.
// `summary`, when given, is called at every end before the pause (the run summary on standard
// error).
int runProgram(Console& console, bool pauses, const std::function<Stop()>& body,
               const std::function<void()>& summary = {});

}  // namespace platform
