// The carried-over files of one date, cut from a results file: its D records give FLOWAC.ALD,
// its R records are FLOWAC.ALR and its three M records are FLOWAC.ALM (they share the layouts).
#include "Carry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "Arguments.h"
#include "Text.h"
#include "Dates.h"
#include "PlaceFiles.h"
#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/ResultsReader.h"
#include "platform/Folders.h"

namespace carry {

namespace {

using namespace formats::flow;

// What the results reader finds wrong ends the command with its message.
class Refuse : public records::ProblemSink {
public:
    // Throwing here means that the reader does not go on after its first problem, and carriedFiles
    // gives back no partly filled result.
    void error(records::Problem problem) override { throw CarryError(problem.message); }
};

// The file and the line last read, as "FLOWAC.NAL:12", so it has to be called while the line at
// fault is still the current one.
std::string at(const platform::InputFile& in) { return in.name() + ":" + std::to_string(in.lineNo()); }

// 2011-06-03 (2011154): the date as a person reads it, with the key the files hold.
std::string day(int dateKey) { return tools::isoDateAndKey(dateKey); }

// Which days a results file holds (its date keys in the order read, each once): "its days run
// from 2011-06-02 (2011153) to 2011-06-04 (2011155)", and the days missing between them.
std::string daysHeld(const std::vector<int>& keys) {
    if (keys.empty()) return "it holds no days";
    std::vector<int> missing;
    // Walks from the day after one key up to the next key held: 2011153 followed by 2011156 gives
    // 2011154 and 2011155. The limit of 1000 days over all gaps keeps a far-off date from filling
    // the message.
    for (std::size_t i = 1; i < keys.size(); ++i)
        for (int k = tools::nextDayKey(keys[i - 1]); k < keys[i] && missing.size() < 1000; k = tools::nextDayKey(k))
            missing.push_back(k);
    std::string text = keys.size() == 1 ? "it holds the one day " + day(keys.front())
                                        : "its days run from " + day(keys.front()) + " to " + day(keys.back());
    if (!missing.empty()) text += ", without " + tools::isoDateRanges(missing);
    return text;
}

// A value the next run reads (bits of `carried`) that did not fit its field cannot be carried.
void refuseOverflow(const platform::InputFile& nal, const ResultRecord& rec, unsigned carried) {
    // Bit k of the mask stands for value k, counted from 0: 0b1100 checks the third and fourth
    // values, 1 just the first, and ~0u all of them. An overflow in a value outside the mask is
    // let through.
    for (int k = 0; k < rec.values; ++k)
        if (rec.overflowed(k) && ((carried >> k) & 1u))
            throw CarryError(at(nal) + ": columns " + std::to_string(rec.columns(k).first) + "-" +
                             std::to_string(rec.columns(k).last) +
                             ": the value did not fit its field (asterisks); it cannot be carried over");
}

}  // namespace

// Reads the file once from start to end. It does not stop when the day is complete, because a
// second set of the same day must still be found and the list of days must be whole for the
// message below.
CarriedFiles carriedFiles(platform::InputFile& nal, int dateKey) {
    CarriedFiles out;
    Refuse refuse;
    ResultsReader reader(nal.name(), refuse);
    int systemRecords = 0;  // M records of the date seen so far, in the order 01, 02, 03
    std::vector<int> keys;  // the days of the file, in order (the reader refuses a day out of order)
    std::string_view line;
    ResultRecord rec;
    while (nal.next(line)) {
        reader.read(line, nal.lineNo(), rec);
        // Comparing with the last key is enough to list each day once, since the days arrive in
        // order.
        if (keys.empty() || keys.back() != rec.frame.dateKey) keys.push_back(rec.frame.dateKey);
        if (rec.frame.dateKey != dateKey) continue;
        // The third system record closes the day, so any later record of that date, whatever its
        // type, is refused here. It has to come before the switch, which would otherwise add the
        // record to the texts.
        if (systemRecords == 3)
            throw CarryError(at(nal) + ": a second set of records dated " + day(dateKey) +
                             " (the results of that day are in the file twice)");
        switch (rec.frame.type) {
            case DiversionResult::type: {
                // Values 2 and 3 must have fitted their fields, as they go on into the new record.
                refuseOverflow(nal, rec, 0b1100);
                const DiversionResult d = rec.diversion();
                CarriedDiversionRecord::append(out.ald, d.divNumber, dateKey, d.divStorageUsedToDate,
                                               d.divStorageRemaining);
                ++out.diversions;
                break;
            }
            case ReservoirResult::type:  // the records of FLOWAC.ALR as they stand
                // The whole line is copied, but only its first value has to have fitted its field.
                refuseOverflow(nal, rec, 1);
                out.alr += std::string(rec.line) + "\n";
                ++out.reservoirs;
                break;
            case SystemResult::type: {  // the records of FLOWAC.ALM as they stand
                // The number due follows from the count so far: after one system record it is the
                // second. This refuses a missing, repeated or swapped record, and the count is at
                // most 2 here because of the check above.
                const int due = SystemResult::storageRights1to5 + systemRecords;
                if (rec.frame.id != due)
                    throw CarryError(at(nal) + ": system record " + std::to_string(rec.frame.id) + "M where " +
                                     std::to_string(due) + "M is due (" + day(dateKey) + ")");
                refuseOverflow(nal, rec, ~0u);
                out.alm += std::string(rec.line) + "\n";
                ++systemRecords;
                break;
            }
            // Records of other types add nothing to the three files, though their dates have been
            // counted among the days.
            default:
                break;
        }
    }
    // Lets the reader report what shows only at the end of the file. It comes first, so a fault in
    // the file itself is named before a missing day.
    reader.finish();
    // Nothing found for the date is most likely a wrong date, so the message lists the days the
    // file does hold.
    if (systemRecords == 0 && out.diversions == 0 && out.reservoirs == 0)
        throw CarryError(nal.name() + ": no records dated " + day(dateKey) + "; " + daysHeld(keys));
    // Some records but fewer than three system records means that the day was cut short, and its
    // totals may not be carried over.
    if (systemRecords < 3)
        throw CarryError(nal.name() + ": the records dated " + day(dateKey) +
                         " end before their three system records (99999901M to 99999903M)");
    return out;
}

std::vector<std::string> writeCarriedFiles(const CarriedFiles& files, const std::string& folder, bool replaceEmpty) {
    if (!platform::isFolder(folder))
        throw CarryError(folder + ": no such folder");
    // All three files go into one call, because they must be put in place together: a folder with
    // just some of them would mix the totals of different days.
    return tools::placeFiles({{platform::inFolder(folder, "FLOWAC.ALD"), files.ald},
                              {platform::inFolder(folder, "FLOWAC.ALR"), files.alr},
                              {platform::inFolder(folder, "FLOWAC.ALM"), files.alm}},
                             replaceEmpty);
}

// Counts changes of date, not records: the keys 2011153, 2011153, 2011154, 2011155, 2011156 count
// 1, 1, 2, 3, 4, and 2011156 is returned. Reading stops at the first record of the fourth day, so
// the rest of the file is not looked at. An empty file is reported as holding 0 days.
int dayFour(platform::InputFile& hsf) {
    records::Record r;
    int days = 0, last = 0;
    while (hsf.read(FlowRecord::read, r)) {
        const int key = FlowRecord::from(r).dateKey();
        if (key != last) ++days;
        last = key;
        if (days == 4) return key;
    }
    throw CarryError(hsf.name() + ": holds " + std::to_string(days) +
                     " days; a run needs four lead-in days before its first accounted day");
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: flowac-carry [--replace] RESULTS [DATE] FOLDER\n"
        "Writes FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM into FOLDER from the records of one day of a\n"
        "results file (FLOWAC.NAL), so that the run in FOLDER, whose day 4 is that day, starts from\n"
        "its totals.\n"
        "  RESULTS    the results file of an earlier run; it must hold the day\n"
        "  DATE       the day, YYYY-MM-DD or year x 1000 + day of year (2011154 is day 154 of 2011);\n"
        "             without it, day 4 of FOLDER/FLOWAC.HSF; given, it must be that day\n"
        "  FOLDER     the next run's folder; none of the three files may exist there yet\n"
        "  --replace  replace those of them that exist and are empty (placeholders); a file with\n"
        "             records is never replaced\n"
        "The three files are written in full first and then put in place together: a stop leaves\n"
        "none of them (after a kill, the next run settles what it left). Exit status 0 when the\n"
        "three files are written, 1 on any error (nothing is written), 2 for a wrong command line.\n";
    std::vector<std::string> positional;
    bool replace = false;
    using Kind = tools::Arguments::Kind;
    tools::Arguments line(argc, argv, {{"--replace"}});
    // The items are handled in turn, and --help, --version or an unknown option ends the command
    // at once, before any file is opened.
    for (tools::Arguments::Item item{}; line.next(item);) {
        if (item.kind == Kind::Help) {
            out << usage;
            return 0;
        } else if (item.kind == Kind::Version) {
            out << "flowac-carry 1.1\n";
            return 0;
        } else if (item.kind == Kind::Flag) {  // --replace
            replace = true;
        } else if (item.kind == Kind::Unknown) {
            err << "flowac-carry: unknown option " << item.text << " (see flowac-carry --help)\n";
            return 2;
        } else {
            positional.push_back(item.text);
        }
    }
    if (positional.size() != 2 && positional.size() != 3) {
        err << "flowac-carry: expected RESULTS [DATE] FOLDER (see flowac-carry --help)\n";
        return 2;
    }
    try {
        // The folder is the last operand in both forms, and the date is the middle one only when
        // there are three.
        const std::string folder = positional.back();
        const std::string flows = platform::inFolder(folder, "FLOWAC.HSF");
        std::optional<int> key;
        if (positional.size() == 3) {
            key = tools::parseDate(positional[1]);
            if (!key)
                throw CarryError("flowac-carry: date \"" + positional[1] +
                                 "\" is not a date (YYYY-MM-DD, or year x 1000 + day of year as 2011154)");
        }
        // Settles the day before the results file is opened. With a FLOWAC.HSF in the folder its
        // day 4 decides, and a date given must agree with it; without one the date given is taken
        // as it is. If both are missing, the command ends here, so key holds a value from this
        // point on.
        if (platform::fileExists(flows)) {
            platform::InputFile hsf = platform::InputFile::open(flows);
            const int four = dayFour(hsf);
            if (key && *key != four)
                throw CarryError(flows + ": day 4 of this run is " + day(four) + ", not " + day(*key) +
                                 ": the run would refuse the carried-over files "
                                 "of that day; nothing was written");
            key = four;
        } else if (!key) {
            throw CarryError(flows + ": not found; without it give the date of the run's day 4");
        }
        platform::InputFile nal = platform::InputFile::open(positional[0]);
        // Both texts and checks are complete before anything is written, so a bad results file
        // leaves the folder as it was.
        CarriedFiles files = carriedFiles(nal, *key);
        std::vector<std::string> replaced;
        try {
            replaced = writeCarriedFiles(files, folder, replace);
        } catch (const platform::FileError& e) {
            // Only a file that already exists gets a fuller message here; any other file error
            // goes on unchanged to the outer handler.
            if (e.kind() != platform::FileError::Kind::Exists) throw;
            std::error_code ec;
            // With the error code these calls do not throw. If the size cannot be read, file_size
            // gives the largest value and not 0, so the file does not count as empty.
            const bool empty = std::filesystem::is_regular_file(e.file(), ec) && std::filesystem::file_size(e.file(), ec) == 0;
            // An empty file in the way can be settled with --replace, so this message offers it.
            // For a file with records the option would not help, and the next message asks to move
            // the file away.
            if (empty && !replace)
                throw CarryError(e.file() + ": exists already (an empty placeholder); give --replace to replace the "
                                 "empty ones of the three files (a file with records is never replaced); nothing was "
                                 "written");
            throw CarryError(e.file() + ": exists already" + (empty ? "" : " and holds records") +
                             "; move it away to write the carried-over files of " + day(*key) +
                             (replace ? " (--replace replaces only empty files)" : "") + "; nothing was written");
        }
        // The 3 can be fixed text, since carriedFiles throws unless it has found exactly three
        // system records.
        out << "FLOWAC.ALD: " << files.diversions << " diversions, FLOWAC.ALR: " << files.reservoirs
            << " reservoirs, FLOWAC.ALM: 3 system records, of " << day(*key) << "\n";
        for (const std::string& r : replaced) out << "replaced the empty " << r << "\n";
        return 0;
    } catch (const std::exception& e) {  // CarryError, records::ReadError, platform::FileError
        // One handler for every error after the command line: its message goes to err with status
        // 1, while a wrong command line has already returned 2.
        err << tools::visible(e.what()) << "\n";
        return 1;
    }
}

}  // namespace carry
