// flowac-view: a season at a glance from a results file. Writes CSV files of the diversion,
// reservoir, reach and system records and one self-contained page of charts into a new folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Season.h"
#include "platform/Files.h"

namespace {

const char* const usage =
    "usage: flowac-view [--control FLOWAC.IND] [--diversions FLOWAC.DPL] [--reach N]... RESULTS FOLDER\n"
    "\n"
    "Reads the results file RESULTS (a FLOWAC.NAL) and writes into FOLDER, which must not exist:\n"
    "  diversions.csv, reservoirs.csv, reaches.csv, system.csv  the records, one row each, ISO dates\n"
    "  season.html                                              the season's charts, one page\n"
    "\n"
    "  --control FILE     the run's control file: reach and reservoir names, the lowest reach\n"
    "  --diversions FILE  the run's diversion list: diversion names\n"
    "  --reach N          chart the natural and actual flow of reach N (repeatable; default: the\n"
    "                     lowest reach and reach 10)\n"
    "  --help, --version\n";

int fail(const std::string& what) {
    std::fprintf(stderr, "flowac-view: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string control, diversions;
    std::vector<int> reaches;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("flowac-view 1.0");
            return 0;
        } else if (a == "--control") {
            if (!value(control)) return fail("--control needs a file");
        } else if (a == "--diversions") {
            if (!value(diversions)) return fail("--diversions needs a file");
        } else if (a == "--reach") {
            std::string n;
            if (!value(n)) return fail("--reach needs a reach number");
            char* end = nullptr;
            long r = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || r < 1 || r > 30) return fail("--reach " + n + ": not a reach number 1 to 30");
            reaches.push_back(static_cast<int>(r));
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + a + " (see --help)");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fputs(usage, stderr);
        return 1;
    }
    const std::string& results = positional[0];
    const std::string& folder = positional[1];
    try {
        view::Season season = view::readResults(results);
        if (!control.empty()) view::readControl(season, control);
        if (!diversions.empty()) view::readDiversionList(season, diversions);
        if (::mkdir(folder.c_str(), 0755) != 0) {
            if (errno == EEXIST) return fail(folder + ": exists already; name a new folder");
            return fail(folder + ": cannot be created: " + std::strerror(errno));
        }
        view::writeCsv(season, folder);
        std::unique_ptr<platform::OutputFile> page = platform::OutputFile::create(folder + "/season.html");
        page->write(view::seasonPage(season, reaches));
    } catch (const view::ViewError& e) {
        return fail(e.what());
    } catch (const platform::FileError& e) {
        return fail(e.what());
    }
    return 0;
}
