// flowac-view: a season at a glance from its results files. Writes CSV files of the diversion,
// reservoir, reach and system records, the season's page and each canal's page into a new
// folder; with the run's working folder, the re-run's view of each right too.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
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

const char* const usage =
    "usage: flowac-view [--control FLOWAC.IND] [--diversions FLOWAC.DPL] [--run DIR [--answers FILE]]\n"
    "                   [--reach N]... RESULTS... FOLDER\n"
    "       flowac-view --archive ARCHIVE --season YEAR [--reach N]... FOLDER\n"
    "\n"
    "Reads the results files RESULTS (FLOWAC.NAL of the runs of one season, in date order; where\n"
    "days overlap, the later file's are taken) and writes into FOLDER, which must not exist:\n"
    "  diversions.csv, reservoirs.csv, reaches.csv, system.csv  the records, one row each, ISO dates\n"
    "  season.html   the season's charts, the priority cut of each reach and its changes\n"
    "  canals.html   each canal's season: diverted to date, storage used and remaining\n"
    "  rights.csv    with --run: each right's days of full, part and no supply, first and last\n"
    "                short day, and its diversion's season totals (also a table on the page)\n"
    "\n"
    "  --control FILE     the run's control file: reach and reservoir names, the lowest reach\n"
    "  --diversions FILE  the run's diversion list: diversion names\n"
    "  --run DIR          the run's working folder: its accounting re-run in memory (nothing is\n"
    "                     written there); names from its control file and diversion list\n"
    "  --answers FILE     the start-up answers of that run, one a line (default: DIR/answers\n"
    "                     when there is one, else N)\n"
    "  --legacy           that run was made by FLOWAC, the legacy build\n"
    "  --reach N          chart reach N (repeatable; default: the flow of the lowest reach and\n"
    "                     reach 10, the priority cut of every gauged reach and the lowest)\n"
    "  --archive FILE     draw the season YEAR (--season) from a season archive (flowac-archive):\n"
    "                     its runs joined, with the archive's earlier seasons as a band (minimum,\n"
    "                     median, maximum by day of year) behind its natural flow, reservoir\n"
    "                     contents and storage accrued\n"
    "  --help, --version\n"
    "Exit status: 0 written, 1 an input could not be read or the folder made, 2 usage.\n";

int fail(const std::string& what) {
    std::fprintf(stderr, "flowac-view: error: %s\n", what.c_str());
    return 1;
}

int usageError(const std::string& what) {
    std::fprintf(stderr, "flowac-view: error: %s (see --help)\n", what.c_str());
    return 2;
}

void writeFile(const std::string& path, const std::string& text) {
    std::unique_ptr<platform::OutputFile> f = platform::OutputFile::create(path);
    f->write(text);
    f->flush();
}

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    std::string control, diversions, run, answersFile;
    std::vector<int> reaches;
    std::string archivePath, seasonYear;
    std::vector<std::string> positional;
    bool legacy = false;
    using Kind = tools::Arguments::Kind;
    tools::Arguments line(argc, argv,
                          {{"--control", "a file"}, {"--diversions", "a file"}, {"--run", "the run's folder"},
                           {"--answers", "a file"}, {"--legacy"}, {"--reach", "a reach number"},
                           {"--archive", "a file"}, {"--season", "a year"}});
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        if (item.kind == Kind::Help) {
            std::fputs(usage, stdout);
            return 0;
        } else if (item.kind == Kind::Version) {
            std::puts("flowac-view 1.1");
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
            run = item.value;
        } else if (a == "--answers") {
            answersFile = item.value;
        } else if (a == "--legacy") {
            legacy = true;
        } else if (a == "--reach") {
            const std::string& n = item.value;
            char* end = nullptr;
            long r = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || r < 1 || r > 30) return usageError("--reach " + n + ": not a reach number 1 to 30");
            reaches.push_back(static_cast<int>(r));
        } else if (a == "--archive") {
            archivePath = item.value;
        } else if (a == "--season") {
            seasonYear = item.value;
        }
    }
    if (!archivePath.empty() || !seasonYear.empty()) {
        char* end = nullptr;
        long year = std::strtol(seasonYear.c_str(), &end, 10);
        if (archivePath.empty() || seasonYear.empty() || *end || year < 1 || year > 9999)
            return usageError("--archive and --season YEAR go together");
        if (positional.size() != 1 || !run.empty() || !control.empty() || !diversions.empty())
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
        return fail("--archive: this build has no season archive (built without SQLite)");
#endif
    }
    if (positional.size() < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    if ((!answersFile.empty() || legacy) && run.empty()) return usageError("--answers and --legacy go with --run");
    const std::string folder = positional.back();
    positional.pop_back();
    if (!run.empty()) {
        if (control.empty()) control = run + "/FLOWAC.IND";
        if (diversions.empty()) diversions = run + "/FLOWAC.DPL";
    }
    try {
        view::Season season = view::readResults(positional);
        if (!control.empty()) view::readControl(season, control);
        if (!diversions.empty()) view::readDiversionList(season, diversions);
        if (!run.empty()) {
            std::string answers;
            if (!answersFile.empty()) {
                platform::InputFile f = platform::InputFile::open(answersFile);
                std::string_view line;
                while (f.next(line)) answers += std::string(line) + "\n";
            } else {
                answers = view::answersOf(run);
            }
            view::rerun(season, run, answers, legacy ? network::legacyProfile : network::currentProfile);
        }
        // Through the platform layer: a name beyond ASCII is the same folder for the files after.
        if (platform::fileExists(folder)) return fail(folder + ": exists already; name a new folder");
        if (!platform::makeFolder(folder)) return fail(folder + ": cannot be created: " + std::strerror(errno));
        view::writeCsv(season, folder);
        writeFile(folder + "/season.html", view::seasonPage(season, reaches));
        writeFile(folder + "/canals.html", view::canalsPage(season));
        if (season.rerun) writeFile(folder + "/rights.csv", view::rightsCsv(season));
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
    return tools::endStandardOutput("flowac-view", run(argc, argv));
}
