/*
 * Builds the next year's carryover file and, on request, two proposed season start files, all as
 * text in memory before anything is written. run reads the command line, gives the two input texts
 * to usersOf and hands the resulting users to carryoverFile and, with --flow, to propose. The
 * finished texts then go to tools::placeFiles in one call. Input that cannot be used is thrown as
 * CarryError, which run turns into a message and status 1. The target folder is made only after
 * all texts exist, so unusable input leaves no new folder behind.
 */
#include "StoralCarry.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Arguments.h"
#include "Text.h"
#include "PlaceFiles.h"
#include "formats/flow/CanalTotals.h"
#include "formats/flow/ControlFile.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/SystemTotals.h"
#include "formats/storal/Carryout.h"
#include "formats/storal/Carryover.h"
#include "formats/storal/UserList.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "records/Read.h"

namespace storalcarry {

namespace {

// Binary mode keeps each CR and LF as it is in the file; linesOf takes them off. An empty file
// gives an empty string, not an error.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw CarryError(name + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines without their line ends (the CR before an LF is no part of a line).
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // A line end at the very end adds no empty line: "a\r\nb\n" gives "a" and "b". An empty line
    // in the middle is kept as "", so index + 1 stays the line number that the messages give.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        // Needed before the step to the next line: npos + 1 wraps to 0, and the loop would start
        // again at the top of the text.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// The front of a message, such as "CARRYOUT:3"; callers that know the column append it after
// another colon.
std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// A read with the file's name and line in its error.
records::Record readLine(const records::Layout& layout, const std::string& line, const std::string& file, int no) {
    // The read error is turned into a CarryError, the kind that run reports; the column comes from
    // the error, the file and line from the caller.
    try {
        return records::Record::read(layout, line, {file, no});
    } catch (const records::ReadError& e) {
        throw CarryError(where(file, no) + ":" + std::to_string(e.firstColumn()) + ": \"" + e.text() +
                         "\" is not a number (" + e.field() + ")");
    }
}

}  // namespace

// Pairs the two files by position: line k of the carryover belongs to user k of the list, and the
// user numbers must agree. The list is read completely first, since its length decides how many
// carryover lines are needed.
std::vector<User> usersOf(const std::string& spaText, const std::string& carryoutText, const std::string& spaName,
                          const std::string& carryoutName) {
    using formats::storal::CarryoutRecord;
    using formats::storal::SpaceRecord;
    std::vector<User> users;
    const std::vector<std::string> spa = linesOf(spaText);
    for (std::size_t k = 0; k < spa.size(); ++k) {
        const SpaceRecord s = SpaceRecord::from(readLine(SpaceRecord::layout, spa[k], spaName, static_cast<int>(k) + 1));
        if (s.userNumber == 0) break;  // the end of the list
        // The three carryover amounts start at 0 and are filled in by the second loop.
        users.push_back({s.userNumber, s.userName, 0, 0, 0});
    }
    if (users.empty()) throw CarryError(spaName + ": no users");
    const std::vector<std::string> out = linesOf(carryoutText);
    // Runs over the users, not the carryover's lines, so lines after the last user's are not
    // looked at.
    for (std::size_t k = 0; k < users.size(); ++k) {
        const int no = static_cast<int>(k) + 1;
        // Must come before out[k] is used. With three users and two lines, k = 2 stops here and
        // the message says "2 users".
        if (k >= out.size())
            throw CarryError(carryoutName + ": " + std::to_string(out.size()) + " users, " + spaName + " lists " +
                             std::to_string(users.size()) + ": not the carryover of these users");
        const CarryoutRecord c =
            formats::fromRecord<CarryoutRecord>(readLine(CarryoutRecord::layout, out[k], carryoutName, no));
        // Equal length is not enough: a user inserted or moved in one file would shift the amounts
        // to the wrong users. The column in the message is 1, the start of the record.
        if (c.userNumber != users[k].number)
            throw CarryError(where(carryoutName, no) + ":1: user " + std::to_string(c.userNumber) + " where " + spaName +
                             " has user " + std::to_string(users[k].number) + " (line " + std::to_string(no) +
                             "): not the carryover of these users");
        users[k].quarryGap = c.quarryGap;
        users[k].merrivalRanch = c.merrivalRanch;
        users[k].stonyGate = c.stonyGate;
    }
    return users;
}

// Each record is written to text and read back at once, which is how a value that does not fit is
// found. Records are joined as line() gives them; no line end is added here.
std::string carryoverFile(const std::vector<User>& users) {
    using formats::storal::CarryoverRecord;
    std::string text;
    for (const User& u : users) {
        CarryoverRecord c;
        c.userNumber = u.number;
        c.name = u.name;
        // Only slots 1 and 2 carry an amount. The check below reads back the same two slots, so a
        // change of order has to be made in both places.
        c.carryover = {0, u.merrivalRanch, u.stonyGate, 0, 0};
        std::string line = c.line();
        // A value too wide for its field would be written as asterisks: refused instead.
        const CarryoverRecord back = CarryoverRecord::from(records::Record::read(CarryoverRecord::layout, line));
        // The fields hold one decimal, so rounding alone may move a value by half a tenth: 1234.56
        // comes back as 1234.6, a difference of 0.04, and passes. A larger difference means that
        // the field did not hold the value.
        if (back.userNumber != u.number || std::fabs(back.carryover[1] - u.merrivalRanch) > 0.05 ||
            std::fabs(back.carryover[2] - u.stonyGate) > 0.05)
            throw CarryError("STORAL.CRY: user " + std::to_string(u.number) +
                             ": a carryover too large for its field (MERRIVAL RANCH F8.1, STONY GATE F8.1)");
        text += line;
    }
    return text;
}

// The control record is read first because its counts of diversions, reservoirs and storage rights
// decide how many values each of the other files must give. Old values are read, replaced or kept
// in their order, and written again in the same grouping.
Proposal propose(const std::vector<User>& users, const std::string& runDir) {
    using namespace formats::flow;
    const std::string indName = platform::inFolder(runDir, "FLOWAC.IND"), dplName = platform::inFolder(runDir, "FLOWAC.DPL"),
                      canName = platform::inFolder(runDir, "FLOCAN.IND"), sysName = platform::inFolder(runDir, "FLOSYS.IND");
    const std::vector<std::string> ind = linesOf(readFile(indName));
    // Guards ind[0] and ind[1], which together make up the control record.
    if (ind.size() < 2) throw CarryError(indName + ": its first group (two lines) is not there");
    RunControlRecord control;
    try {
        control = RunControlRecord::from(records::Record::read(RunControlRecord::layout, {ind[0], ind[1]}, {indName, 1}));
    } catch (const records::ReadError& e) {
        throw CarryError(where(indName, e.line()) + ":" + std::to_string(e.firstColumn()) + ": \"" + e.text() +
                         "\" is not a number (" + e.field() + ")");
    }
    // Holds pointers into users, which stays unchanged for the whole call.
    std::map<int, const User*> byNumber;
    for (const User& u : users) byNumber[u.number] = &u;  // the last of a number, as Storal finds it

    Proposal p;
    // FLOCAN.IND: group of diversionCount values.
    const std::vector<std::string> dpl = linesOf(readFile(dplName));
    // The loop over the diversions indexes dpl up to diversionCount - 1, so a short list has to be
    // refused here. Lines beyond the count are not read.
    if (static_cast<int>(dpl.size()) < control.diversionCount)
        throw CarryError(dplName + ": " + std::to_string(dpl.size()) + " diversions, " + indName + " counts " +
                         std::to_string(control.diversionCount));
    const std::vector<std::string> can = linesOf(readFile(canName));
    std::vector<double> old;
    // Full lines give perLine values and the last one gives the rest: if perLine were 5, a count
    // of 12 would be read as 5, 5 and 2. A count of 0 reads nothing.
    for (int line = 0; static_cast<int>(old.size()) < control.diversionCount; ++line) {
        const int n = std::min(TotalsLine::perLine, control.diversionCount - static_cast<int>(old.size()));
        // A line past the end of the file is passed as an empty one, so can is not indexed beyond
        // its size.
        const records::Record r =
            readLine(TotalsLine::line(n), line < static_cast<int>(can.size()) ? can[static_cast<std::size_t>(line)] : "",
                     canName, line + 1);
        for (int k = 0; k < n; ++k) old.push_back(r.d(k));
    }
    std::vector<double> remaining;
    // Position k links the two files: old[k] is the value of the diversion on line k + 1 of the
    // list.
    for (int k = 0; k < control.diversionCount; ++k) {
        const DiversionRecord d =
            DiversionRecord::from(readLine(DiversionRecord::layout, dpl[static_cast<std::size_t>(k)], dplName, k + 1));
        const auto u = byNumber.find(d.divNumber);
        if (u != byNumber.end()) {
            // The QUARRYGAP amount stays out of the sum. Carryovers of 120.5 and 30.0 give a
            // storage remaining of 150.5.
            remaining.push_back(u->second->merrivalRanch + u->second->stonyGate);
            ++p.fromCarryover;
        } else {
            // The old value keeps its place so that later diversions do not move up; the number is
            // noted for run's message.
            remaining.push_back(old[static_cast<std::size_t>(k)]);
            p.keptDiversions.push_back(d.divNumber);
        }
    }
    p.canalTotals = TotalsLine::lines(std::span<const double>(remaining));

    // FLOSYS.IND: the evaporation and year-to-date groups at 0, the storage rights' group as it is.
    const std::vector<std::string> sys = linesOf(readFile(sysName));
    // The index, from 0, of the third group's first line: each group starts on a new line, so the
    // line counts of the first two are added. With 2 and 3 lines it is 5, the sixth line.
    const int group3 = TotalsLine::lineCount(control.reservoirCount) + TotalsLine::lineCount(yearToDateTotals);
    std::vector<double> stored;
    for (int line = group3; static_cast<int>(stored.size()) < control.storageRightCount; ++line) {
        const int n = std::min(TotalsLine::perLine, control.storageRightCount - static_cast<int>(stored.size()));
        const records::Record r =
            readLine(TotalsLine::line(n), line < static_cast<int>(sys.size()) ? sys[static_cast<std::size_t>(line)] : "",
                     sysName, line + 1);
        for (int k = 0; k < n; ++k) stored.push_back(r.d(k));
    }
    // The zeros have the same counts as the groups they replace, so the storage rights' group
    // starts on the same line as before.
    const std::vector<double> evaporation(static_cast<std::size_t>(control.reservoirCount), 0.0),
        yearToDate(yearToDateTotals, 0.0);
    p.systemTotals = TotalsLine::lines(std::span<const double>(evaporation)) +
                     TotalsLine::lines(std::span<const double>(yearToDate)) +
                     TotalsLine::lines(std::span<const double>(stored));
    return p;
}

namespace {

// Kept apart from the help text so that a usage error prints this one line only.
constexpr const char* usage = "usage: storal-carry FOLDER NEXT [--flow RUN_DIR]\n";
constexpr const char* help =
    "The year's end, the next step: writes into the folder NEXT (made when it is not there;\n"
    "nothing in it is overwritten) the next year's STORAL.CRY, from FOLDER's CARRYOUT (Storal's\n"
    "carryover) and STORAL.SPA: each user's MERRIVAL RANCH and STONY GATE carryover; QUARRYGAP,\n"
    "the last-fill accounts, transfers and rental pool are 0, for the office to type.\n"
    "\n"
    "  --flow RUN_DIR  also propose the next season's start files from the run folder RUN_DIR\n"
    "                  (its FLOWAC.IND, FLOWAC.DPL, FLOCAN.IND, FLOSYS.IND), beside them in NEXT:\n"
    "                  FLOCAN.IND.proposed, each diversion's storage remaining as the carryover\n"
    "                  of the user of its number (the old value where no user has it), and\n"
    "                  FLOSYS.IND.proposed, evaporation and year-to-date totals at 0, the storage\n"
    "                  rights' stored amounts as the old file has them\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written, 1 a file that cannot be read or made, or one in NEXT already\n"
    "(then nothing is written), 2 usage.\n";

}  // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> operands;
    std::optional<std::string> flow;
    using Kind = tools::Arguments::Kind;
    tools::Arguments line(argc, argv, {{"--flow", "a run folder"}});
    for (tools::Arguments::Item item{}; line.next(item);) {
        switch (item.kind) {
        case Kind::Help:
            out << usage << "\n" << help;
            return 0;
        case Kind::Version:
            out << "storal-carry 1.0\n";
            return 0;
        case Kind::NoValue:
        case Kind::Unknown:
            err << "storal-carry: " << (item.kind == Kind::NoValue ? item.missing() : "unknown option " + item.text)
                << "\n" << usage;
            return 2;
        // --flow is the only option declared with a value, so the name needs no test here.
        case Kind::Valued:
            flow = item.value;
            break;
        case Kind::Flag:
        case Kind::Operand:
            operands.push_back(item.text);
            break;
        }
    }
    if (operands.size() != 2) {
        err << "storal-carry: a folder and the next year's folder are needed\n" << usage;
        return 2;
    }
    const std::string& folder = operands[0];
    const std::string& next = operands[1];
    try {
        const std::string spaName = platform::inFolder(folder, "STORAL.SPA"),
                          carryoutName = platform::inFolder(folder, "CARRYOUT");
        const std::vector<User> users = usersOf(readFile(spaName), readFile(carryoutName), spaName, carryoutName);
        // The position in this list matters: the messages below name files[0], files[1] and
        // files[2], the last two only with --flow.
        std::vector<tools::PlacedFile> files{{platform::inFolder(next, "STORAL.CRY"), carryoverFile(users)}};
        std::optional<Proposal> p;
        if (flow) {
            p = propose(users, *flow);
            files.push_back({platform::inFolder(next, "FLOCAN.IND.proposed"), p->canalTotals});
            files.push_back({platform::inFolder(next, "FLOSYS.IND.proposed"), p->systemTotals});
        }
        // An existing folder is accepted; only a missing one is made.
        if (!platform::isFolder(next) && !platform::makeFolder(next))
            throw CarryError(next + ": cannot be made: " + std::strerror(errno));
        // The reports follow this call, so they are printed only when it has returned without
        // throwing.
        tools::placeFiles(files);
        out << "storal-carry: " << files[0].name << ": " << users.size() << " users' carryover from " << carryoutName
            << " (MERRIVAL RANCH, STONY GATE); QUARRYGAP, last fill, transfers and rental pool 0: type them\n";
        if (p) {
            out << "storal-carry: " << files[1].name << ": " << p->fromCarryover << " diversions' storage remaining from "
                << carryoutName;
            if (!p->keptDiversions.empty()) {
                // The numbers are listed so that the user can see which diversions still hold last
                // season's value.
                out << "; " << p->keptDiversions.size() << " kept from " << platform::inFolder(*flow, "FLOCAN.IND")
                    << " (no user of their number):";
                for (int n : p->keptDiversions) out << " " << n;
            }
            out << "\n";
            out << "storal-carry: " << files[2].name << ": evaporation and year-to-date totals 0; the storage rights' "
                << "stored amounts as " << platform::inFolder(*flow, "FLOSYS.IND") << " has them: type the new year's\n";
        }
        return 0;
    } catch (const CarryError& e) {
        err << "storal-carry: " << tools::visible(e.what()) << "\n";
    } catch (const platform::FileError& e) {
        err << "storal-carry: " << tools::visible(e.what()) << "\n";
    }
    // Both handlers end here, with the message already written.
    return 1;
}

}  // namespace storalcarry
