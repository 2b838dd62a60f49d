// flowac-run: the morning's run in one command. The outputs an earlier run left in the folder
// are moved aside into a new dated folder beside it, the folder is checked, the program runs
// on it with the answers, the run goes into the season archive with its status, and when it
// stops its own outputs are moved aside the same way: the folder is always ready for the next
// try, and nothing is ever deleted or overwritten.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morning {

struct Options {
    std::string dir = ".";
    std::optional<std::string> answersFile;  // piped to the program; without it, the console
    bool legacy = false;                     // FLOWAC in place of FLOWACPC
    std::optional<std::string> archive;      // the season archive the run goes into
    std::string besideProgram;               // the folder of flowac-run's own executable
    // The local time of the run as 2025-07-19T081200, for the names of the folders put aside
    // (empty: now).
    std::string stamp;
};

// The outputs of a run in `dir`: FLOWAC.RPT, FLOWAC.NAL and the further report streams
// FLOWAC.R00 to FLOWAC.R99, those that are there, sorted.
std::vector<std::string> outputsIn(const std::string& dir);

// Moves `names` of `dir` into a new folder beside it, DIR.stopped-STAMP (DIR.stopped-STAMP-2,
// -3, ... when that name is taken), each file renamed whole. Returns the new folder; throws
// std::runtime_error naming the file when one cannot be moved (those moved stay moved, and the
// message says where).
std::string moveAside(const std::string& dir, const std::vector<std::string>& names, const std::string& stamp);

// The program to run: NAME beside flowac-run's executable, else NAME as the PATH finds it.
std::string programPath(const std::string& name, const std::string& besideProgram);

// How a program ended: its exit status (or -1 when it could not be started or was killed),
// and what it wrote to standard error.
struct Ended {
    int status = -1;
    std::string standardError;
};
// Runs `program` in `dir` with standard input from `input` (empty: this process's own),
// standard output passed through to `out`, and standard error both passed through to `err`
// and kept.
Ended runIn(const std::string& dir, const std::string& program, const std::string& input, std::ostream& out,
            std::ostream& err);

// The whole morning's run; returns the exit status: 0 the run ended normally, 1 the folder was
// refused by the check, the run stopped or it could not be archived, 2 a usage error (a folder
// or answers file that is not there).
int run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace morning
