// flowac-view: a season at a glance from its results files. Writes CSV files of the diversion,
// reservoir, reach and system records, the season's page and each canal's page into a new
// folder; with the run's working folder, the re-run's view of each right too.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Dates.h"
#include "Rerun.h"
#include "Season.h"
#include "StandardOutput.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Stop.h"
#ifdef FLOWAC_ARCHIVE
#include "ArchiveSeason.h"
#endif

namespace {

// One literal joined from its lines: --help puts it on standard output with status 0, a call with
// too few operands on standard error with status 2. The defaults and exit statuses it promises are
// worked out in run, so a change to either belongs in both places.
const char* const usage =
    "usage: flowac-view [--control FLOWAC.IND] [--diversions FLOWAC.DPL] [--reach N]... RESULTS... FOLDER\n"
    "       flowac-view --run DIR [--answers FILE] [--run DIR [--answers FILE]]... [--legacy]\n"
    "                   [--reach N]... [--day DATE|latest] [RESULTS...] FOLDER\n"
    "       flowac-view --archive ARCHIVE --season YEAR [--reach N]... FOLDER\n"
    "\n"
    "Reads the results files RESULTS (FLOWAC.NAL of the runs of one season, in date order; where\n"
    "days overlap, the later file's are taken) and writes into FOLDER, which must not exist (the\n"
    "files are written into a folder beside it that takes its name when all are there):\n"
    "  diversions.csv, reservoirs.csv, reaches.csv, system.csv  the records, one row each, ISO dates\n"
    "  season.html   the season's charts: the priority cut of every reach at a glance, each reach's\n"
    "                charts (folded), the runs joined, overdrawn storage accounts\n"
    "  canals.html   each canal's season: diverted to date, storage used and remaining\n"
    "  rights.csv    with --run: each right's days of full, part and no supply and of asking\n"
    "                nothing, first and last short day, its diversion's season totals\n"
    "\n"
    "  --run DIR          a run's working folder, once for each run of the season in date order:\n"
    "                     its results file DIR/FLOWAC.NAL (or the RESULTS file in the same place\n"
    "                     of the list) and its accounting re-run in memory (nothing is written\n"
    "                     there); names and the lowest reach from the last run's control file\n"
    "                     and diversion list\n"
    "  --answers FILE     the start-up answers of the --run before it, one a line (default:\n"
    "                     DIR/answers when there is one, else N)\n"
    "  --legacy           the runs were made by FLOWAC, the legacy build\n"
    "  --day DATE         instead of the season's files, the day's call: call-DATE.html (to\n"
    "                     print) and call-DATE.csv, each reach's priority date served and every\n"
    "                     right in priority order with its status (in priority, part-supplied,\n"
    "                     cut, out of season); DATE as 2025-07-19, a date key 2025200 or latest\n"
    "                     (the last day of the results); needs --run\n"
    "  --control FILE     the run's control file: reach and reservoir names, the lowest reach\n"
    "                     (default: FLOWAC.IND beside the last results file, when it is there)\n"
    "  --diversions FILE  the run's diversion list: diversion names (default: FLOWAC.DPL beside\n"
    "                     the last results file, when it is there)\n"
    "  --reach N          chart reach N (repeatable; default: the flow of the lowest reach and\n"
    "                     reach 10, the priority cut of every reach)\n"
    "  --archive FILE     draw the season YEAR (--season) from a season archive (flowac-archive):\n"
    "                     its runs joined, with the archive's earlier seasons as a band (minimum,\n"
    "                     median, maximum by day of year) behind its natural flow, reservoir\n"
    "                     contents and storage accrued\n"
    "  --help, --version\n"
    "Exit status: 0 written, 1 an input could not be read or the folder made, 2 usage.\n";

// Returns the status as well as printing, so that a caller can end with return fail(...). Status 1
// is for inputs and the output folder; a wrong command line goes through usageError and gives 2.
int fail(const std::string& what) {
    std::fprintf(stderr, "flowac-view: error: %s\n", what.c_str());
    return 1;
}

int usageError(const std::string& what) {
    std::fprintf(stderr, "flowac-view: error: %s (see --help)\n", what.c_str());
    return 2;
}

// The run folders given with --run, each with its answers file ("": its own).
struct RunGiven {
    // An empty answersFile means that no --answers followed this --run. The --answers branch in
    // run relies on that to refuse a second file for the same run.
    std::string folder, answersFile;
};

// Gives the start-up answers as one string. Each line read from a given file gets its newline
// back, so the last answer ends in one even where the file does not. Called inside the try block
// of run, so a FileError from here ends as a message and status 1.
std::string answersFrom(const RunGiven& run) {
    if (run.answersFile.empty()) return view::answersOf(run.folder);
    platform::InputFile f = platform::InputFile::open(run.answersFile);
    std::string answers;
    std::string_view line;
    while (f.next(line)) answers += std::string(line) + "\n";
    return answers;
}

// The file `name` in the folder of the file `path` ("" when the path names no folder: the
// current one).
std::string beside(const std::string& path, const std::string& name) {
    // Looks for either separator, whichever comes last, and keeps it: runs/a/FLOWAC.NAL with
    // FLOWAC.IND gives runs/a/FLOWAC.IND. A bare FLOWAC.NAL gives just FLOWAC.IND.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    // Empty stands for "not given" in these strings and in archivePath and seasonYear below; the
    // defaults and the checks on combinations depend on it.
    std::string control, diversions, day;
    std::vector<RunGiven> runs;
    std::vector<int> reaches;
    std::string archivePath, seasonYear;
    std::vector<std::string> positional;
    bool legacy = false;
    using Kind = tools::Arguments::Kind;
    // An entry with a second text takes a value, and the text says what kind; --legacy has none
    // and is a plain switch. An option added here also needs its branch in the loop below, because
    // the chain has no final else and would pass over it silently.
    tools::Arguments line(argc, argv,
                          {{"--control", "a file"}, {"--diversions", "a file"}, {"--run", "the run's folder"},
                           {"--answers", "a file"}, {"--legacy"}, {"--reach", "a reach number"},
                           {"--archive", "a file"}, {"--season", "a year"}, {"--day", "a date or latest"}});
    // Arguments are taken in order and the first that ends the program wins: --help before a bad
    // option prints the help with status 0, after it the bad option gives status 2.
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        if (item.kind == Kind::Help) {
            std::fputs(usage, stdout);
            return 0;
        } else if (item.kind == Kind::Version) {
            std::puts("flowac-view 1.2");
            return 0;
        } else if (item.kind == Kind::NoValue) {
            return usageError(item.missing());
        } else if (item.kind == Kind::Unknown) {
            return usageError("unknown option " + a);
        } else if (item.kind == Kind::Operand) {
            positional.push_back(a);
        } else if (a == "--control") {
            control = item.value;
        } else if (a == "--diversions") {
            diversions = item.value;
        } else if (a == "--run") {
            runs.push_back({item.value, ""});
        } else if (a == "--answers") {
            // The file belongs to the latest --run, so order matters: --run A --run B --answers F
            // gives F to B and leaves A with its own answers.
            if (runs.empty() || !runs.back().answersFile.empty())
                return usageError("--answers " + item.value + ": give it after the --run DIR whose answers it holds");
            runs.back().answersFile = item.value;
        } else if (a == "--legacy") {
            legacy = true;
        } else if (a == "--day") {
            day = item.value;
        } else if (a == "--reach") {
            const std::string& n = item.value;
            char* end = nullptr;
            // The whole text must be a number: 10 passes, 10a stops at the a and is refused, and
            // so is 31. A number too large for long comes back as the largest long and fails the
            // range test, which is why the test precedes the cast to int.
            long r = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || r < 1 || r > 30) return usageError("--reach " + n + ": not a reach number 1 to 30");
            reaches.push_back(static_cast<int>(r));
        } else if (a == "--archive") {
            archivePath = item.value;
        } else if (a == "--season") {
            seasonYear = item.value;
        }
    }
    // Either option alone enters this branch, so that one without its partner is reported and not
    // ignored. Every path through it returns; nothing below runs for an archive.
    if (!archivePath.empty() || !seasonYear.empty()) {
        char* end = nullptr;
        long year = std::strtol(seasonYear.c_str(), &end, 10);
        if (archivePath.empty() || seasonYear.empty() || *end || year < 1 || year > 9999)
            return usageError("--archive and --season YEAR go together");
        // The folder is the only operand here, so positional[0] is the output folder. --reach is
        // still allowed and is passed on.
        if (positional.size() != 1 || !runs.empty() || !day.empty() || !control.empty() || !diversions.empty())
            return usageError("--archive takes the folder only (the names come from the archive)");
#ifdef FLOWAC_ARCHIVE
        try {
            view::writeArchiveSeason(archivePath, static_cast<int>(year), reaches, positional[0]);
        } catch (const view::ViewError& e) {
            return fail(e.what());
        } catch (const platform::FileError& e) {
            return fail(e.what());
        }
        return 0;
#else
        // The checks above are compiled into both builds, so a malformed request gives status 2 in
        // either; only a well-formed one gets here and gives 1.
        return fail("--archive: this build has no season archive (built without SQLite)");
#endif
    }
    // The folder alone is enough with --run, as the results files then come from the run folders.
    // Without it there must be at least one results file before the folder, which is what lets
    // results.back() be used further down.
    if (positional.empty() || (positional.size() < 2 && runs.empty())) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (legacy && runs.empty()) return usageError("--legacy goes with --run");
    if (!day.empty() && runs.empty()) return usageError("--day needs --run: the day's takes come from the re-run");
    // Stays unset for latest, which can be settled only once the results have been read and their
    // last day is known.
    std::optional<int> callDay;
    if (!day.empty() && day != "latest") {
        callDay = tools::parseDate(day);
        if (!callDay) return usageError("--day " + day + ": not a date (2025-07-19, a date key 2025200, or latest)");
    }
    // The last operand is the folder; those before it are the results files, in the order given.
    const std::string folder = positional.back();
    positional.pop_back();
    std::vector<std::string> results = positional;
    if (!runs.empty()) {
        if (results.empty())
            for (const RunGiven& r : runs) results.push_back(platform::inFolder(r.folder, "FLOWAC.NAL"));
        // results[k] and runs[k] are paired by position from here on, so the counts must agree:
        // three results files with two --run end here with status 2.
        if (results.size() != runs.size())
            return usageError(std::to_string(results.size()) + " results files and " + std::to_string(runs.size()) +
                              " --run: give each run's folder with --run, in the order of its results file, so that "
                              "the whole season is re-run");
        // With --run the names default to the last run's files without a look whether they exist,
        // so the reads below are always attempted. In the other branch a default that is not there
        // leaves the string empty and its read is skipped.
        if (control.empty()) control = platform::inFolder(runs.back().folder, "FLOWAC.IND");
        if (diversions.empty()) diversions = platform::inFolder(runs.back().folder, "FLOWAC.DPL");
    } else {
        if (control.empty() && platform::fileExists(beside(results.back(), "FLOWAC.IND")))
            control = beside(results.back(), "FLOWAC.IND");
        if (diversions.empty() && platform::fileExists(beside(results.back(), "FLOWAC.DPL")))
            diversions = beside(results.back(), "FLOWAC.DPL");
    }
    // Before any reading: a folder of that name is never touched.
    if (platform::fileExists(folder)) return fail(folder + ": exists already; name a new folder");
    // Reading, re-running and writing all report through these two exception types, which become a
    // message and status 1.
    try {
        // The results come first because they create the season that the control file and the
        // diversion list are then read into.
        view::Season season = view::readResults(results);
        if (!control.empty()) view::readControl(season, control);
        if (!diversions.empty()) view::readDiversionList(season, diversions);
        // Each source needs its folder and answers before view::rerun is called for it below.
        // Without --run the loop does nothing.
        for (std::size_t k = 0; k < runs.size(); ++k) {
            season.sources[k].folder = runs[k].folder;
            season.sources[k].answers = answersFrom(runs[k]);
        }
        // One profile serves every run: --legacy cannot be set for some of them only.
        const network::Profile& profile = legacy ? network::legacyProfile : network::currentProfile;
        std::vector<view::ViewFile> files;
        if (!day.empty()) {
            season.callDay = callDay ? *callDay : season.days.back();
            // dayFrom leads from a day to the position of the run that supplies it, the same
            // position used for sources and runs. If the day maps to 1, only the second run is
            // re-run.
            const auto from = season.dayFrom.find(season.callDay);
            if (from == season.dayFrom.end())
                return fail("--day " + day + ": " + tools::isoDate(season.callDay) + " (" + std::to_string(season.callDay) +
                            ") is not a day of the results (they hold " + tools::isoDateRanges(season.days) + ")");
            view::rerun(season, static_cast<std::size_t>(from->second), profile);  // the run that gives the day
            const std::string date = tools::isoDate(season.callDay);
            files = {{"call-" + date + ".html", view::callPage(season)}, {"call-" + date + ".csv", view::callCsv(season)}};
        } else {
            // All re-runs are finished before the first page or table is made, so that each is
            // drawn from the completed season.
            for (std::size_t k = 0; k < runs.size(); ++k) view::rerun(season, k, profile);
            files = view::csvFiles(season);
            files.push_back({"season.html", view::seasonPage(season, reaches)});
            files.push_back({"canals.html", view::canalsPage(season)});
            // rights.csv is added only when the season holds a re-run; the other files are made
            // either way.
            if (season.rerun) files.push_back({"rights.csv", view::rightsCsv(season)});
        }
        // Every file's content is already complete in memory, so a failure while reading,
        // re-running or composing ends before anything is written. The list is moved from and must
        // not be used after this.
        view::writeFolder(folder, std::move(files));
    } catch (const view::ViewError& e) {
        return fail(e.what());
    } catch (const platform::FileError& e) {
        return fail(e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    // run hands back its status on every path and does not exit by itself, so help, version and
    // errors all pass through this last check of the output.
    return tools::endStandardOutput("flowac-view", run(argc, argv));
}
