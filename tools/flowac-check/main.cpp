// flowac-check: lists every problem of a working directory before a run, without writing.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "Arguments.h"
#include "Check.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

namespace {

// Turns the command line into options, reads the chosen set of input files into memory, passes
// them to the storage or the flow check and prints the findings as text or JSON. Control goes from
// main into run, which returns the exit status, and main passes that status on when it ends
// standard output. Complaints about the command itself go to standard error, so they never mix
// with a report that another program reads.
constexpr const char* usage =
    "usage: flowac-check [--legacy] [--storal] [--answers FILE] [--jump F] [--json] [--strict] [DIR]\n";
constexpr const char* help =
    "Checks the working directory DIR (default: the current one) as FLOWACPC would read it, and\n"
    "lists every problem at once; nothing is created or changed.\n"
    "\n"
    "  --legacy        the legacy build's limits (FLOWAC)\n"
    "  --storal        the storage allocation's files (Storal)\n"
    "  --answers FILE  the console answers as they would be piped to the program; without it\n"
    "                  each problem says which answers it matters for\n"
    "  --jump F        a day-to-day change of a gauge, diversion or content beyond a factor F is\n"
    "                  a warning (default 5)\n"
    "  --json          the problems as JSON\n"
    "  --strict        a warning fails the check too\n"
    "  --help, --version\n"
    "\n"
    "Output: FILE:LINE:COLUMN: error|warning|note: message, by file and line, then the counts\n"
    "of errors and warnings (a note says how the run takes something, such as an answer).\n"
    "Exit status: 0 no error, 1 an error (or with --strict a warning), 2 usage; 1 also when\n"
    "standard output cannot be written.\n";

// Returns the status as well as printing, so a caller can end the run with a single return
// statement.
int usageError(const std::string& why) {
    std::cerr << "flowac-check: " << why << "\n" << usage;
    return 2;
}

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    check::Options o;
    bool json = false, strict = false, haveDir = false;
    std::string answersFile;
    using Kind = tools::Arguments::Kind;
    // A new option needs both an entry here and a branch in the loop: with an entry alone it would
    // fall through to the last branches and be taken as DIR.
    tools::Arguments line(argc, argv,
                          {{"--legacy"}, {"--storal"}, {"--json"}, {"--strict"}, {"--answers", "a file"}, {"--jump", "a factor"}},
                          tools::Arguments::Dash::Unknown);
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        // Help and version end the run at once, so arguments after them are not looked at, while a
        // wrong argument before them is still refused first.
        if (item.kind == Kind::Help) {
            std::cout << usage << "\n" << help;
            return 0;
        } else if (item.kind == Kind::Version) {
            std::cout << "flowac-check 1.0\n";
            return 0;
        } else if (item.kind == Kind::NoValue) {
            return usageError(item.missing());
        } else if (item.kind == Kind::Unknown) {
            return usageError("unknown option " + a);
        } else if (a == "--legacy") {
            o.legacy = true;
        } else if (a == "--storal") {
            o.storal = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--strict") {
            strict = true;
        } else if (a == "--answers") {
            answersFile = item.value;
        } else if (a == "--jump") {
            const std::string& f = item.value;
            char* end = nullptr;
            o.jump = std::strtod(f.c_str(), &end);
            // strtod leaves end at the first character it did not use, so "5x" is refused at the
            // x. Empty text would pass that test and is checked by itself. Writing !(jump > 1)
            // instead of jump <= 1 also refuses a NaN.
            if (f.empty() || *end != '\0' || !(o.jump > 1)) return usageError("--jump: \"" + f + "\" is not a factor above 1");
        } else if (haveDir) {
            return usageError("one directory only");
        } else {
            o.dir = a;
            haveDir = true;
        }
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (o.legacy && o.storal) return usageError("--legacy and --storal do not go together");
    if (!answersFile.empty()) {
        // read as the program's inputs are: a folder, FIFO or device refused without waiting on it
        check::Input in = check::readInput(answersFile, answersFile);
        if (!in.text) {
            std::cerr << "flowac-check: " << (in.refusal ? check::trim(*in.refusal) : answersFile + ": not found")
                      << " (--answers)\n";
            return 2;
        }
        // Setting o.answers switches checkStoral from its default answers to these, and makes it
        // report how each one is taken.
        o.answers = std::move(*in.text);
        o.answersFile = answersFile;
    }
    const check::Files files = check::readFiles(o.dir, o.storal ? check::storalInputs : check::flowInputs);
    bool any = false;
    // A refused file counts as present, so a directory holding nothing else still goes on to the
    // check.
    for (const auto& [name, text] : files) any = any || text.has_value() || files.refused.count(name);
    if (!any) {
        std::cerr << "flowac-check: " << o.dir << ": no input file of " << (o.storal ? "Storal" : "a flow-accounting run")
                  << " there\n";
        return 2;
    }
    const std::vector<check::Finding> found = o.storal ? check::checkStoral(files, o) : check::checkFlow(files, o);
    // "data" gives "data/", "data/" stays as it is, and "." gives no prefix.
    const std::string prefix = o.dir == "." ? "" : (o.dir.back() == '/' ? o.dir : o.dir + "/");
    // The + binds tighter than the ?:, so the counts line is added to the text report only and the
    // JSON stays parseable.
    tools::writeStandardOutput(json ? check::jsonReport(found, prefix)
                                    : check::textReport(found, prefix) + check::countsLine(found));
    bool errors = false, warnings = false;
    for (const check::Finding& f : found)
        if (!f.note) (f.problem.severity == records::Problem::Severity::Error ? errors : warnings) = true;
    // One warning and no error gives 0, or 1 with --strict.
    return errors || (strict && warnings) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    // Stays 1 when run throws, which keeps a failure apart from the 2 of a usage error.
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler must stay ahead of the
        // general one to be reached.
        std::cerr << "flowac-check: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "flowac-check: " << e.what() << "\n";
    }
    return tools::endStandardOutput("flowac-check", status);
}
