// flowac-diff A B: what differs between two results files or two run folders.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Diff.h"
#include "StandardOutput.h"
#include "Text.h"
#include "platform/Stop.h"
#ifdef FLOWAC_ARCHIVE
#include "ArchiveOperand.h"
#endif

namespace {

const char* const usage =
    "usage: flowac-diff [--tolerance X] [--csv] A B\n"
    "       (A and B: results files, run folders, or runs of a season archive as ARCHIVE:RUN)\n"
    "\n"
    "Compares two results files (FLOWAC.NAL), or two run folders: their results files and their\n"
    "report streams (FLOWAC.RPT, FLOWAC.Rnn) line by line, apart from the run date of the page\n"
    "headings. For each diversion, reservoir, reach and system value that differs: the first day\n"
    "it differs, the largest difference (cfs or AF; a priority date in days) and its day, and the\n"
    "number of days it differs, the largest difference first.\n"
    "\n"
    "  --tolerance X  differences up to X count as none (default 0.05; priority dates exactly)\n"
    "  --csv          a table with a header row instead of the lines\n"
    "  --help, --version\n"
    "Exit status: 0 the runs agree, 1 they differ, 2 usage or a file that cannot be read;\n"
    "1 also when standard output cannot be written.\n";

// Returns the status as well as printing, so that a caller can end with a single return statement.
int usageError(const std::string& what) {
    std::fprintf(stderr, "flowac-diff: error: %s (see --help)\n", what.c_str());
    return 2;
}

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    std::vector<std::string> files;
    diff::Options options;
    bool csv = false;
    using Kind = tools::Arguments::Kind;
    tools::Arguments line(argc, argv, {{"--csv"}, {"--tolerance", "a number"}});
    // Arguments are handled in the order given, and the first request for help or the version, or
    // the first faulty option, ends the run. Operands are only collected here and counted after
    // the loop.
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        if (item.kind == Kind::Help) {
            std::fputs(usage, stdout);
            return 0;
        } else if (item.kind == Kind::Version) {
            std::puts("flowac-diff 1.0");
            return 0;
        } else if (item.kind == Kind::NoValue) {
            return usageError(item.missing());
        } else if (item.kind == Kind::Unknown) {
            return usageError("unknown option " + a);
        } else if (a == "--csv" && item.kind == Kind::Flag) {
            csv = true;
        } else if (item.kind == Kind::Valued) {  // --tolerance
            const std::string& t = item.value;
            char* end = nullptr;
            options.tolerance = std::strtod(t.c_str(), &end);
            // The number must reach to the end of the text: "0.1x" stops at the x and is refused.
            // An empty text needs its own test, since there the end is reached at once. Writing
            // the comparison as !(x >= 0) refuses NaN together with the negative numbers.
            if (t.empty() || *end || !(options.tolerance >= 0)) return usageError("--tolerance " + t + ": not a number 0 or above");
        } else {
            files.push_back(a);
        }
    }
    // No operands, one, or more than two print the whole usage text, on the error stream because
    // it was not asked for.
    if (files.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
#ifdef FLOWAC_ARCHIVE
        // One operand naming an archive run is enough to send both through the archive comparison,
        // so a run in an archive can be set against a file or folder.
        const diff::Comparison c = diff::archiveRunOf(files[0]) || diff::archiveRunOf(files[1])
                                       ? diff::compareWithArchive(files[0], files[1], options)
                                       : diff::compare(files[0], files[1], options);
#else
        const diff::Comparison c = diff::compare(files[0], files[1], options);
#endif
        // The report is complete before any of it is written, so a DiffError from the comparison
        // leaves standard output empty.
        const std::string out = csv ? diff::csvReport(c) : diff::textReport(c);
        tools::writeStandardOutput(out);
        // The status follows from the comparison and is the same with or without --csv.
        return c.same() ? 0 : 1;
    } catch (const diff::DiffError& e) {
        std::fprintf(stderr, "flowac-diff: error: %s\n", tools::visible(e.what()).c_str());
        return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    // The argument is evaluated first, so run has finished and written its output before
    // endStandardOutput is entered to check it.
    return tools::endStandardOutput("flowac-diff", run(argc, argv));
}
