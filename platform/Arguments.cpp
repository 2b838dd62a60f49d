/*
 * Decides from the argument count and the first argument whether the program ends at once. Both
 * public overloads get the status and texts from one helper and differ only in where they write
 * them, so their wording cannot drift apart.
 */
#include "platform/Arguments.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace platform {

namespace {

struct Ending {
    // Empty means that the program runs on.
    std::optional<int> status;
    std::string out, err;
};

Ending endingOf(int argc, const char* const* argv, const ProgramAbout& about) {
    // Covers a count of 0 too, so `argv[1]` is read only when it exists.
    if (argc <= 1) return {};
    const std::string_view first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h")) return {0, std::string(about.help), {}};
    if (argc == 2 && first == "--version")
        return {0, std::string(about.name) + ' ' + std::string(about.version) + '\n', {}};
    // Also reached by `--help x`, because the options above count only when alone; just the first
    // argument is quoted.
    return {2, {},
            std::string(about.name) + ": takes no arguments (it runs in the current folder); \"" + std::string(first) +
                "\" was given; see " + std::string(about.name) + " --help\n"};
}

}  // namespace

std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about,
                                  std::ostream& out, std::ostream& err) {
    const Ending e = endingOf(argc, argv, about);
    out << e.out << std::flush;
    err << e.err;
    return e.status;
}

// Standard output and error through stdio, as the programs write their console.
std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about) {
    const Ending e = endingOf(argc, argv, about);
    std::fputs(e.out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(e.err.c_str(), stderr);
    return e.status;
}

}  // namespace platform
