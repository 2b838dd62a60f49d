#include "platform/Arguments.h"

#include <iostream>
#include <string>

namespace platform {

std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about,
                                  std::ostream& out, std::ostream& err) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h")) {
        out << about.help;
        out.flush();
        return 0;
    }
    if (argc == 2 && first == "--version") {
        out << about.name << ' ' << about.version << '\n';
        out.flush();
        return 0;
    }
    err << about.name << ": takes no arguments (it runs in the current folder); \"" << first
        << "\" was given; see " << about.name << " --help\n";
    return 2;
}

std::optional<int> endByArguments(int argc, const char* const* argv, const ProgramAbout& about) {
    return endByArguments(argc, argv, about, std::cout, std::cerr);
}

}  // namespace platform
