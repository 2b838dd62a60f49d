// The command line of the three programs. They take no arguments in normal use; `--help` and
// `--version` describe the program, anything else is a usage error. Either way the program ends
// before it reads, creates or changes a file.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace platform {

struct ProgramAbout {
    std::string_view name;     // "FLOWACPC"
    std::string_view version;  // "1.9PC"
    std::string_view help;     // what it is, its files in the current folder, how to pipe answers
};

// The exit status when the arguments end the program (0 after --help or --version, 2 after a
// one-line usage error on `err`); nothing when there are none and the program runs.
std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about,
                                  std::ostream& out, std::ostream& err);
// The same on standard output and standard error.
std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about);

}  // namespace platform
