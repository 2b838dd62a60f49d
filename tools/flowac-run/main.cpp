// flowac-run: the morning's run in one command (see MorningRun.h).
#include <filesystem>
#include <iostream>
#include <string>

#include "MorningRun.h"
#include "Arguments.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

namespace {

// Goes to standard error after a usage error, and to standard output ahead of the help text.
constexpr const char* usage = "usage: flowac-run [DIR] [--answers FILE] [--legacy] [--archive DB]\n";
constexpr const char* help =
    "The morning's run in the run folder DIR (default: the current one):\n"
    "  1. the outputs an earlier run left there (FLOWAC.RPT, FLOWAC.NAL, FLOWAC.R03, ...) are\n"
    "     moved into a new folder beside it, DIR.stopped-YYYY-MM-DDTHHMMSS;\n"
    "  2. the folder is checked as flowac-check checks it; on an error the run stops there;\n"
    "  3. FLOWACPC runs in it (FLOWAC with --legacy; found beside flowac-run, else on the PATH),\n"
    "     with the answers of FILE piped in (without --answers it asks on the console);\n"
    "  4. with --archive, the run goes into the season archive DB, a stopped run with its\n"
    "     status and message;\n"
    "  5. a run that stops has its outputs moved aside as in 1, so that DIR is ready for the next\n"
    "     try. Nothing is deleted or overwritten.\n"
    "\n"
    "  --answers FILE  the console answers, one a line\n"
    "  --legacy        the legacy build, FLOWAC\n"
    "  --archive DB    add the run to the season archive DB (made by the first run)\n"
    "  --help, --version\n"
    "\n"
    "Output: the check's findings (FILE:LINE:COLUMN: error|warning: message), the program's own\n"
    "console and run summary, and where everything went.\n"
    "Exit status: 0 the run ended normally (and was archived), 1 the check found an error, the\n"
    "run stopped or could not be archived, 2 usage.\n";

// Returns 2 so that a caller can report and leave in one statement; morning::run uses the same
// number for its own usage errors.
int usageError(const std::string& why) {
    std::cerr << "flowac-run: " << why << "\n" << usage;
    return 2;
}

// Fills the options from the command line and hands them to morning::run. Help, version and errors
// return at the item that meets them, so later arguments are not looked at.
int run(int argc, char** argv) {
    morning::Options o;
    bool haveDir = false;
    using Kind = tools::Arguments::Kind;
    // Only --legacy has no value text, which is why the Flag case can set o.legacy without testing
    // the name.
    tools::Arguments line(argc, argv, {{"--legacy"}, {"--answers", "a file"}, {"--archive", "a file"}});
    for (tools::Arguments::Item item{}; line.next(item);) {
        switch (item.kind) {
        case Kind::Help:
            std::cout << usage << "\n" << help;
            return 0;
        case Kind::Version:
            std::cout << "flowac-run 1.0\n";
            return 0;
        case Kind::NoValue:
            return usageError(item.missing());
        case Kind::Unknown:
            return usageError("unknown option " + item.text);
        case Kind::Flag:
            o.legacy = true;
            break;
        // With two valued options, anything but --answers is --archive. A repeated option replaces
        // the earlier value.
        case Kind::Valued:
            (item.text == "--answers" ? o.answersFile : o.archive) = item.value;
            break;
        case Kind::Operand:
            // The flag is needed because o.dir starts as ".", which does not show whether a folder
            // was given.
            if (haveDir) return usageError("one folder only");
            o.dir = item.text;
            haveDir = true;
            break;
        }
    }
    // The programs are looked for beside this one first (an installed bin/).
    std::error_code ec;
    const std::string self = argv[0];
    // A name with a slash is a path: "bin/flowac-run" started in /opt gives /opt/bin. A bare name
    // came through the PATH, so the running executable's link is read instead. If that fails the
    // folder is empty, and programPath searches the PATH alone.
    o.besideProgram = self.find('/') != std::string::npos
                          ? std::filesystem::absolute(self).parent_path().string()
                          : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    return morning::run(o, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("flowac-run", run(argc, argv));
}
