/*
 * Supplies what the program says about itself: a fixed help text kept as one literal, and a
 * function that returns it together with the program's name and version.
 */
#include "storage/About.h"

namespace storage {

namespace {

// A string literal lives for the whole run, so the pointer handed out stays valid. In the printf
// example the backslashes are doubled so that the reader sees \n, for the shell's printf to
// interpret, and not a line break.
constexpr const char* help =
    "Storal: the year-end storage allocation of QUARRYGAP, MERRIVAL RANCH and STONY GATE\n"
    "(ULMAR RIVER, Water District 17).\n"
    "It takes no arguments: it runs in the current folder and asks its questions on the console.\n"
    "\n"
    "Reads (all must exist):\n"
    "  STORAL.SPA  the users and their space, in the order of every table\n"
    "  STORAL.CRY  each user's carryover from the year before, in the same order\n"
    "  STORAL.UNC  one record (read, not used)\n"
    "  STORAL.IND  the five reservoir accounts: space, the season's fill, evaporation\n"
    "  STORAL.USE  each user's storage use of the season, in the order of STORAL.SPA\n"
    "Writes (neither may exist yet):\n"
    "  STORAL.RPT  the six tables\n"
    "  CARRYOUT    each user's carryover, when the last question is answered Y\n"
    "\n"
    "The answers, one line each, may be piped in: the year; Y or N to each flood-control question\n"
    "(asked only for a reservoir that did not fill); Y or N to late-season fill; Y or N to\n"
    "CARRYOUT; Enter. For example, when every reservoir filled:\n"
    "  printf '2025\\nN\\nY\\n\\n' | Storal\n"
    "Exit status 0 at a normal end, 1 after a stop (its message is on the console and on standard\n"
    "error).\n";

}  // namespace

platform::ProgramAbout about() { return {"Storal", "1.0", help}; }

}  // namespace storage
