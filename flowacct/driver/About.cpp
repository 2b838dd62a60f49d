/*
 * Builds one help text for each of the two builds and hands out the one that belongs to the given
 * profile. Each text joins a title, the file list common to both, and the sample answers of that
 * build. The joined strings are made during static initialization, so about() must not be called
 * from another file's static initializer.
 */
#include "flowacct/driver/About.h"

#include <string>

namespace flowacct {

namespace {

// Shared by both builds, so a change here shows in both helps. It ends by introducing the answers,
// which must therefore follow it directly.
constexpr const char* files =
    "It takes no arguments: it runs in the current folder and asks its questions on the console.\n"
    "\n"
    "Reads (all must exist; an empty file serves for one the answers do not read):\n"
    "  FLOWAC.IND              control file: counts, switches, report streams, the reach network\n"
    "  FLOWAC.DPL, FLOWAC.RTS  diversion list; water rights in priority order\n"
    "  FLOWAC.HSF, .HSD, .HSR  daily gauge flows, diversions, reservoir contents\n"
    "  FLOSYS.IND, FLOCAN.IND  season-start totals (reservoir system; canal storage)\n"
    "  FLOWAC.ALD, .ALR, .ALM  totals carried over from an earlier run, of day 4 of this period\n"
    "Writes (none may exist yet):\n"
    "  FLOWAC.RPT              the daily report (further report streams: FLOWAC.R03, FLOWAC.R04)\n"
    "  FLOWAC.NAL              the daily results file\n"
    "\n"
    "The answers, one line each, may be piped in:\n";

constexpr const char* currentText =
    "FLOWACPC 1.9PC: the daily flow accounts of the ULMAR RIVER (Water District 17), current build.\n";
// The doubled backslashes leave \n in the shown command for the shell's printf to turn into line
// ends. The last, empty line of each sample is the Enter at the closing pause.
constexpr const char* currentAnswers =
    "  printf 'Y\\nY\\nY\\n\\n' | FLOWACPC   new season totals from FLOSYS.IND and FLOCAN.IND, then Enter\n"
    "  printf 'N\\n\\n' | FLOWACPC         totals carried over from FLOWAC.ALD, .ALR and .ALM\n"
    "Exit status 0 at a normal end, 1 after a stop (its message is in the report and on standard\n"
    "error).\n";
constexpr const char* legacyText =
    "FLOWAC 1.2: the daily flow accounts of the ULMAR RIVER (Water District 17), legacy build\n"
    "(smaller tables, six storage rights, no pause at the end).\n";
// One line shorter than the current build's samples, since this build does not pause at the end.
constexpr const char* legacyAnswers =
    "  printf 'Y\\nY\\nY\\n' | FLOWAC   new season totals from FLOSYS.IND and FLOCAN.IND\n"
    "  printf 'N\\n' | FLOWAC         totals carried over from FLOWAC.ALD, .ALR and .ALM\n"
    "Exit status 0 at a normal end, 1 after a stop (its message is in the report and on standard\n"
    "error).\n";

const std::string currentHelp = std::string(currentText) + files + currentAnswers;
const std::string legacyHelp = std::string(legacyText) + files + legacyAnswers;

}  // namespace

platform::ProgramAbout about(const network::Profile& profile) {
    // Profiles are compared by address, not by content: a copy of legacyProfile would get the
    // current build's name and help.
    if (&profile == &network::legacyProfile) return {"FLOWAC", "1.2", legacyHelp};
    return {"FLOWACPC", "1.9PC", currentHelp};
}

}  // namespace flowacct
