// flowac-archive: finished runs kept in one season archive (see Archive.h); what it prints of
// the archive made visible where it holds control characters.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Archive.h"
#include "Arguments.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

namespace {

// Printed on stdout for --help and on stderr after a usage error, so it must keep in step with the
// option lists and operand counts in run.
const char* const usage =
    "usage: flowac-archive add ARCHIVE RUN_DIR [--status N] [--note TEXT] [--stopped MESSAGE] [--others]\n"
    "       flowac-archive list ARCHIVE\n"
    "       flowac-archive show ARCHIVE RUN\n"
    "       flowac-archive export ARCHIVE RUN (--csv DIR | --files DIR)\n"
    "       flowac-archive check ARCHIVE\n"
    "\n"
    "Keeps finished runs of the flow accounting in ARCHIVE, one SQLite file (created by the first\n"
    "add): each run's provenance, its daily records and its files.\n"
    "\n"
    "  add     store the run in RUN_DIR (its FLOWAC.NAL must be whole): its inputs, outputs and\n"
    "          answers (a link read as the programs read it); a run already in the archive is\n"
    "          refused; a run of a season already there is kept as its next run\n"
    "          --status N   the run's exit status (default: unknown)\n"
    "          --note TEXT  a note kept with the run\n"
    "          --stopped MESSAGE  the run stopped with MESSAGE: its folder may hold no results\n"
    "                       file or a partial one (its whole days are kept)\n"
    "          --others     also the folder's other files (regular files inside it, no links)\n"
    "  list    the runs by season and run, one line each\n"
    "  show    one run's provenance and files (RUN: its number, or SEASON/N for the season's\n"
    "          N-th run)\n"
    "  export  --csv DIR: the run's records as diversions.csv, reservoirs.csv, reaches.csv and\n"
    "          system.csv; --files DIR: the run's folder as it was added. DIR must not exist.\n"
    "  check   SQLite's integrity check, every stored file against its SHA-256, every run's\n"
    "          provenance and daily records against their digests\n"
    "  --help, --version\n";

// Returns the exit status 2 itself, so that a caller in run can write return usageError(...).
// Status 1 is left for errors of the archive and for problems that check finds.
int usageError(const std::string& what) {
    std::fprintf(stderr, "flowac-archive: %s\n%s", what.c_str(), usage);
    return 2;
}

// Text from the archive as the terminal shows it safely.
std::string shown(const std::string& text) { return archive::visible(text); }

// Prints one run as labelled lines. Each c_str() here points into a temporary string that lives
// until the end of its printf call, so none of these pointers may be kept for a later statement.
void show(const archive::RunInfo& r) {
    std::printf("run          %lld\n", r.run);
    std::printf("season       %d, run %d\n", r.season, r.seasonRun);
    std::printf("program      %s (%s build)\n", shown(r.program).c_str(), shown(r.build).c_str());
    std::printf("version      %s\n", shown(r.version).c_str());
    std::printf("run date     %s\n", shown(r.runDate).c_str());
    std::printf("period       %s to %s (%d days)\n", shown(r.firstDate).c_str(), shown(r.lastDate).c_str(), r.days);
    std::printf("exit status  %s\n", shown(r.status).c_str());
    if (r.stopped) std::printf("stopped      %s\n", shown(r.message).c_str());
    std::printf("note         %s\n", shown(r.note).c_str());
    std::printf("added        %s from %s\n", shown(r.added).c_str(), shown(r.folder).c_str());
    // No answers gets a text of its own, so that it cannot be taken for a run answered with blank
    // lines.
    if (r.answers.empty()) {
        std::printf("answers      (not kept in the folder)\n");
    } else {
        std::string a;
        // Puts the answers on one line, a bar between each two. The split is done on the raw text
        // and each piece is made visible afterwards, because the newlines have to be found before
        // shown() can change them.
        for (std::size_t from = 0; from < r.answers.size();) {
            // Without a further newline find gives npos, and min turns that into the end of the
            // text.
            const std::size_t end = std::min(r.answers.find('\n', from), r.answers.size());
            a += (from ? " | " : "") + shown(r.answers.substr(from, end - from));
            from = end + 1;
            // True only when the text ends in a newline, which leaves a bar at the end: "Y\nN\n"
            // gives "Y | N | " and "Y\nN" gives "Y | N". Without a last newline, from is already
            // one past the size.
            if (from == r.answers.size()) a += " | ";
        }
        std::printf("answers      %s\n", a.c_str());
    }
    std::printf("files        %zu\n", r.files.size());
    for (const archive::RunInfo::File& f : r.files)
        std::printf("  %-7s %s %10lld  %s\n", shown(f.role).c_str(), shown(f.sha256).c_str(), f.size, shown(f.name).c_str());
}

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    using Kind = tools::Arguments::Kind;
    // --help and --version anywhere on the line, before the command is looked at.
    if (const Kind asked = tools::Arguments::helpOrVersion(args); asked == Kind::Help) {
        // Help and version return through main like any other command, so their output is checked
        // there too.
        std::fputs(usage, stdout);
        return 0;
    } else if (asked == Kind::Version) {
        std::puts("flowac-archive 1.0");
        return 0;
    }
    // Must come before args[0] and before the args.begin() + 1 below, which both need at least one
    // argument.
    if (args.empty()) return usageError("a command is needed");
    const std::string command = args[0];
    std::vector<std::string> positional;
    archive::AddOptions options;
    std::string csvDir, filesDir;
    // Each command's own options.
    tools::Arguments line = command == "add"      ? tools::Arguments({args.begin() + 1, args.end()}, {{"--status", "a number"}, {"--note", "a text"}, {"--stopped", "the stop message"}, {"--others"}})
                            : command == "export" ? tools::Arguments({args.begin() + 1, args.end()}, {{"--csv", "a folder"}, {"--files", "a folder"}})
                                                  : tools::Arguments({args.begin() + 1, args.end()}, {});
    // Sorts the rest of the line into options and operands. The first bad option ends the command,
    // before the archive is opened.
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        // A missing value is reported before any name is compared. The branches below test the
        // kind as well as the name, so an operand that merely reads like an option falls through
        // to the operands.
        if (item.kind == Kind::NoValue) {
            return usageError(item.missing());
        } else if (item.kind == Kind::Unknown) {
            return usageError("unknown option " + a + " for " + command);
        } else if (a == "--status" && item.kind == Kind::Valued) {
            const std::string& n = item.value;
            char* end = nullptr;
            long v = std::strtol(n.c_str(), &end, 10);
            // An empty text has to be refused by itself, since strtol reads it as 0 with nothing
            // left over. *end catches "12x", and the range catches -1, 256 and numbers too large
            // for a long, which strtol cuts to its limits.
            if (n.empty() || *end || v < 0 || v > 255) return usageError("--status " + n + ": not an exit status 0 to 255");
            options.status = static_cast<int>(v);
        } else if (a == "--note" && item.kind == Kind::Valued) {
            options.note = item.value;
        } else if (a == "--stopped" && item.kind == Kind::Valued) {
            options.message = item.value;
            // Kept apart from the message, so that a run with an empty stop message still counts
            // as stopped.
            options.stopped = true;
        } else if (a == "--others" && item.kind == Kind::Flag) {
            options.others = true;
        } else if (a == "--csv" && item.kind == Kind::Valued) {
            csvDir = item.value;
        } else if (a == "--files" && item.kind == Kind::Valued) {
            filesDir = item.value;
        } else {
            positional.push_back(a);
        }
    }
    // The number of operands after the command, where 0 stands for a command that does not exist.
    // "show ARCHIVE 3" has the 2 it needs, while "list ARCHIVE 3" is refused.
    const std::size_t wanted = command == "list" || command == "check" ? 1 : command == "add" || command == "show" || command == "export" ? 2 : 0;
    if (!wanted) return usageError("unknown command " + command);
    if (positional.size() != wanted) return usageError(command + " takes " + std::to_string(wanted) + " operands");
    // The two tests are equal when both folders are missing and also when both are given, so
    // exactly one of them passes.
    if (command == "export" && csvDir.empty() == filesDir.empty()) return usageError("export needs --csv DIR or --files DIR");
    if (command == "add") {
        // A new archive takes its name with the run (one that the refused add would have made is
        // not left behind, and no other add's archive is ever removed).
        try {
            // Set before addRun is called, so that warnings go to stderr while the add is running
            // and stdout holds just the summary line.
            options.warn = [](const std::string& w) { std::fprintf(stderr, "%s\n", w.c_str()); };
            archive::Database db(positional[0]);
            // addRun gives the new run's number, and findRun looks that number up again as text,
            // so the summary shows what the archive now holds and not what was passed in.
            archive::RunInfo r = archive::findRun(db, std::to_string(archive::addRun(db, positional[1], options)));
            std::printf("run %lld added: season %d, run %d, %s to %s (%d days), %zu files%s\n", r.run, r.season,
                        r.seasonRun, r.firstDate.c_str(), r.lastDate.c_str(), r.days, r.files.size(),
                        r.stopped ? ", stopped" : "");
            return 0;
        } catch (const archive::ArchiveError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    // The commands other than add share this block: an ArchiveError from opening the archive or
    // from the work itself ends in one line on stderr and status 1.
    try {
        archive::Database db(positional[0], true);
        if (command == "list") {
            std::printf("%-5s %-9s %-10s %-10s %5s %-8s %-7s %-10s %-7s %s\n", "run", "season", "from", "to", "days",
                        "program", "version", "run date", "status", "note");
            // For a stopped run the note column starts with the stop message: message "no flows"
            // and note "rerun" give "no flows; rerun". The widths are minimums, so a longer value
            // pushes the columns after it to the right and is not cut.
            for (const archive::RunInfo& r : archive::listRuns(db))
                std::printf("%-5lld %-9s %-10s %-10s %5d %-8s %-7s %-10s %-7s %s\n", r.run,
                            (std::to_string(r.season) + "/" + std::to_string(r.seasonRun)).c_str(),
                            shown(r.firstDate).c_str(), shown(r.lastDate).c_str(), r.days, shown(r.program).c_str(),
                            shown(r.version).c_str(), shown(r.runDate).c_str(),
                            shown(r.status + (r.stopped ? " stopped" : "")).c_str(),
                            shown(r.stopped ? r.message + (r.note.empty() ? "" : "; " + r.note) : r.note).c_str());
        } else if (command == "show") {
            show(archive::findRun(db, positional[1]));
        } else if (command == "check") {
            // The problems go to stderr one by one and the verdict to stdout, so the verdict can
            // be read by itself.
            const archive::CheckReport report = archive::checkArchive(db);
            for (const std::string& p : report.problems) std::fprintf(stderr, "%s\n", p.c_str());
            std::printf("%s: %lld run%s, %lld stored file%s: %s\n", shown(positional[0]).c_str(), report.runs,
                        report.runs == 1 ? "" : "s", report.files, report.files == 1 ? "" : "s",
                        report.problems.empty() ? "sound (integrity, every file's SHA-256, every run's digests)"
                                                : (std::to_string(report.problems.size()) + " problems").c_str());
            // An archive with problems gives status 1 like an error, so a script can test the
            // status alone.
            return report.problems.empty() ? 0 : 1;
        } else {
            // Only export is left here: add has returned above, and an unknown command was refused
            // by its operand count.
            archive::RunInfo r = archive::findRun(db, positional[1]);
            // Exactly one of the two folders is set, as checked above, so an empty csvDir means
            // that filesDir was given.
            if (!csvDir.empty()) archive::exportCsv(db, r, csvDir);
            else archive::exportFiles(db, r, filesDir, [](const std::string& w) { std::fprintf(stderr, "%s\n", w.c_str()); });
        }
    } catch (const archive::ArchiveError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    // run has returned before endStandardOutput starts, so everything the command printed is
    // already written when the output is checked.
    return tools::endStandardOutput("flowac-archive", run(argc, argv));
}
