// The year-end inputs of Storal from the season's results: each user's storage used to the
// closing day, and each reservoir account's fill and evaporation.
#include "StoralUse.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string_view>

#include "Arguments.h"
#include "Dates.h"
#include "PlaceFiles.h"
#include "Text.h"
#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/ResultsReader.h"
#include "formats/storal/ReservoirAccounts.h"
#include "formats/storal/UserList.h"

namespace storaluse {

namespace {

using namespace formats::flow;
using formats::storal::ReservoirAccountRecord;
using formats::storal::SpaceRecord;

// The day of year on which the flow accounting empties the storage rights into the early-season
// fill; the day before holds each right's fill of the season so far.
constexpr int resetDayOfYear = 227;

// What the results reader finds wrong ends the command with its message.
class Refuse : public records::ProblemSink {
public:
    // Throwing from the sink ends the reading at the first problem; the exception passes through
    // the reader and readSeason up to run.
    void error(records::Problem problem) override { throw UseError(problem.message); }
};

// Storal's five reservoir accounts: the storage rights whose stored water is the account's fill
// and the flow-accounting reservoir whose evaporation it is charged (0: none of its own).
struct AccountSource {
    // Right numbers count from 1, while the stored amounts are indexed from 0, so accountsFile
    // subtracts 1.
    std::vector<int> rights;
    // Also counted from 1, which leaves 0 free to mean that the operator's evaporation is kept.
    int reservoir;
};
// The order must be that of the records in the accounts file, since accountsFile matches them by
// position and not by name. Each of the rights 1 to 7 stands in exactly one row, so no stored
// water is counted twice or left out.
const AccountSource accountSources[ReservoirAccountRecord::count] = {
    {{1, 2}, 2},  // QUARRYGAP
    {{3}, 1},     // MERRIVAL RANCH
    {{4}, 3},     // STONY GATE
    {{5, 7}, 0},  // MERRIVAL RANCH last fill
    {{6}, 0},     // STONY GATE last fill
};

// A value taken from the results that did not fit its field (asterisks) cannot be used.
void refuseOverflow(const platform::InputFile& nal, const ResultRecord& rec, int k) {
    // k is the value's position in the record, counted from 0. Callers test the values before they
    // use them, so that an unreadable amount does not enter a sum.
    if (rec.overflowed(k))
        throw UseError(nal.name() + ":" + std::to_string(nal.lineNo()) + ": columns " +
                       std::to_string(rec.columns(k).first) + "-" + std::to_string(rec.columns(k).last) +
                       ": the value did not fit its field (asterisks); it cannot be taken over");
}

// The stored water of the storage rights on one day, from its M records 01 and 02.
void takeStored(const ResultRecord& rec, std::array<double, 7>& stored) {
    const SystemResult m = rec.system();
    // The first record fills indexes 0 to 4, and the other one starts at 5. The year totals record
    // must not come here, as it would be taken for the second; readSeason keeps it away.
    const int first = m.number == SystemResult::storageRights1to5 ? 0 : 5;
    // The second record has room for more values than there are rights left: the bound takes only
    // k = 0 and k = 1 from it, indexes 5 and 6.
    for (int k = 0; k < m.values && first + k < 7; ++k) stored[static_cast<std::size_t>(first + k)] = m.value[static_cast<std::size_t>(k)];
}

}  // namespace

// Goes through the results once and keeps two days: the closing day, and the day before the reset
// when the closing day is on or after the reset. The closing day must be there in full; the
// earlier day may be absent.
SeasonResults readSeason(platform::InputFile& nal, std::optional<int> day) {
    SeasonResults season;
    Refuse refuse;
    ResultsReader reader(nal.name(), refuse);
    // Collected apart from season, so that a day only partly in the file is not handed on as the
    // early fill.
    std::array<double, 7> early{};
    // Each becomes true at that day's year totals record, which is taken as the last of the day's
    // records.
    bool dayWhole = false, earlyWhole = false;
    int reservoir = 0, firstKey = 0;
    std::string_view line;
    ResultRecord rec;
    while (nal.next(line)) {
        // Lines of unwanted days go through the reader too: it checks them, and it supplies the
        // last whole day for the message below.
        reader.read(line, nal.lineNo(), rec);
        const int key = rec.frame.dateKey;
        // The first record fixes both dates for the whole file. A key is year x 1000 + day of
        // year, so in 2023 October 31 is 2023304.
        if (firstKey == 0) {
            firstKey = key;
            // The year-end accounts close on October 31 of the season's year.
            season.dateKey = day ? *day : tools::dateKeyOf(key / 1000, 10, 31).value_or(0);
            // A closing day of 2023304 gives 2023226 as the early day. One of 2023200 lies before
            // the reset and sets no early day, which accountsFile recognises by the key 0.
            if (season.dateKey % 1000 >= resetDayOfYear) season.earlyFillKey = season.dateKey / 1000 * 1000 + resetDayOfYear - 1;
        }
        // At most one of the two is true, because the early day is always before the closing day.
        const bool isDay = key == season.dateKey, isEarly = key == season.earlyFillKey;
        if (!isDay && !isEarly) continue;
        // A record of a day whose year totals have been seen belongs to a repeat of that day.
        // Taking it would enter diversions twice and overwrite stored amounts.
        if ((isDay && dayWhole) || (isEarly && earlyWhole))
            throw UseError(nal.name() + ":" + std::to_string(nal.lineNo()) + ": a second set of records of " +
                           tools::isoDateAndKey(key) + " (the results of that day are in the file twice)");
        switch (rec.frame.type) {
            case DiversionResult::type:
                // Diversions matter on the closing day only; the early day serves for the storage
                // rights alone.
                if (isDay) {
                    refuseOverflow(nal, rec, 2);  // storage used to date
                    const DiversionResult d = rec.diversion();
                    season.storageUsed.push_back({d.divNumber, d.divStorageUsedToDate, d.divStorageRemaining});
                }
                break;
            case ReservoirResult::type:  // in reservoir order
                if (isDay) refuseOverflow(nal, rec, 0);  // evaporation to date
                // The records are numbered by arrival, and the fifth and later ones are ignored.
                // Counting on the closing day alone keeps the early day's records from shifting
                // the numbers.
                if (isDay && reservoir < 4) season.evaporation[static_cast<std::size_t>(reservoir++)] = rec.reservoir().reservoirEvapToDate;
                break;
            case SystemResult::type:
                // This record only marks the day as complete; its values are not used.
                if (rec.frame.id == SystemResult::yearTotals) {
                    (isDay ? dayWhole : earlyWhole) = true;
                } else {
                    // Every value of the record is tested, including those beyond the seventh
                    // right that takeStored leaves out.
                    for (int k = 0; k < rec.values; ++k) refuseOverflow(nal, rec, k);
                    takeStored(rec, isDay ? season.stored : early);
                }
                break;
            default:
                break;
        }
    }
    // Comes before lastWholeDay is asked for; a problem reported here also ends the command,
    // through refuse.
    reader.finish();
    season.lastWholeDay = reader.lastWholeDay();
    if (!dayWhole)
        throw UseError(nal.name() + ": holds no results of " + tools::isoDate(season.dateKey) +
                       (firstKey ? " (its days run from " + tools::isoDate(firstKey) + " to " +
                                       tools::isoDate(season.lastWholeDay) + ")"
                                 : std::string(" (it holds no records)")) +
                       "; give the results of a run that accounts that day, or another day with --day");
    // Without the early day earlyFill stays empty and accountsFile keeps the operator's fill, so
    // its absence is no error.
    if (earlyWhole) season.earlyFill = early;
    return season;
}

// Stops at the end of the file or at the user number zero, whichever comes first. An empty list is
// returned as such.
std::vector<User> readUsers(platform::InputFile& spa) {
    std::vector<User> users;
    records::Record r;
    while (spa.read(SpaceRecord::layout, r)) {
        const SpaceRecord s = SpaceRecord::from(r);
        if (s.userNumber == 0) break;  // zero ends the list
        // The blanks that pad the field are cut from the copy, which is used for messages; a name
        // of blanks only becomes empty.
        std::string name = s.userName;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        users.push_back({s.userNumber, name});
    }
    return users;
}

// The records follow the order of users, not that of the results. Users without a diversion are
// added to missing, which the caller passes in empty.
std::string storageUseFile(const std::vector<User>& users, const SeasonResults& season, std::vector<User>& missing) {
    std::map<int, const DiversionUse*> byNumber;
    // emplace leaves an existing entry alone, so if a number occurs twice the first diversion
    // counts. The pointers refer to season, which is constant here.
    for (const DiversionUse& d : season.storageUsed) byNumber.emplace(d.divNumber, &d);
    std::string out;
    for (const User& u : users) {
        const auto found = byNumber.find(u.number);
        if (found == byNumber.end()) {
            // No record with zeros is written in the user's place.
            missing.push_back(u);
            continue;
        }
        CarriedDiversionRecord::append(out, u.number, season.dateKey, found->second->storageUsed,
                                       found->second->storageRemaining);
    }
    return out;
}

// Reads the operator's five accounts, replaces the amounts that the results can supply and leaves
// the others as read. Each decision also adds a line to one of the texts from which note is put
// together at the end.
std::string accountsFile(platform::InputFile& accounts, const SeasonResults& season, std::string& note) {
    std::string out, fromResults, fromOperator, lateFill;
    records::Record r;
    const bool afterReset = season.earlyFillKey != 0;
    for (int a = 0; a < ReservoirAccountRecord::count; ++a) {
        // a is the number of accounts read so far: when the third read fails, the message says
        // that the file holds 2.
        if (!accounts.read(ReservoirAccountRecord::layout, r))
            throw UseError(accounts.name() + ": holds " + std::to_string(a) +
                           " reservoir accounts; five are needed (QUARRYGAP, MERRIVAL RANCH, STONY GATE and the "
                           "two last-fill accounts)");
        ReservoirAccountRecord account = ReservoirAccountRecord::from(r);
        std::string name = account.accountName;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        name = tools::visible(name);  // (only shown: the file keeps the name as it is)
        const AccountSource& source = accountSources[a];
        // For QUARRYGAP, rights 1 and 2, this adds stored[0] and stored[1]: 100.0 and 50.0 give
        // 150.0. It serves both days, so the caller chooses which amounts go in.
        auto sum = [&](const std::array<double, 7>& stored) {
            double s = 0;
            for (int k : source.rights) s += stored[static_cast<std::size_t>(k - 1)];
            return s;
        };
        std::string rights;
        for (int k : source.rights) rights += (rights.empty() ? "" : "+") + std::to_string(k);
        // Before the reset the closing day still holds the season's whole fill, so its amounts are
        // used directly.
        if (!afterReset) {
            account.accountFill = sum(season.stored);
            fromResults += "  " + name + " fill " + tools::oneDecimal(account.accountFill) + " (storage right " + rights +
                           " on " + tools::isoDate(season.dateKey) + ")\n";
        } else if (season.earlyFill) {
            // From the reset on, the closing day's amounts no longer include the early fill. For a
            // closing day of 2023304 the fill therefore comes from 2023226.
            account.accountFill = sum(*season.earlyFill);
            fromResults += "  " + name + " fill " + tools::oneDecimal(account.accountFill) + " (storage right " + rights +
                           " on " + tools::isoDate(season.earlyFillKey) + ", the day before the reset)\n";
        } else {
            // accountFill is not assigned here: the operator's figure stays and is listed as such.
            fromOperator += "  " + name + " fill " + tools::oneDecimal(account.accountFill) + " (the results hold no " +
                            tools::isoDate(season.earlyFillKey) + ", the day before the reset)\n";
        }
        // This amount goes into the note only, not into the account's record.
        if (afterReset)
            lateFill += "  " + name + " " + tools::oneDecimal(sum(season.stored)) + " (storage right " + rights + " on " +
                        tools::isoDate(season.dateKey) + ")\n";
        if (source.reservoir > 0) {
            // The reservoir number counts from 1: QUARRYGAP has reservoir 2 and takes
            // evaporation[1].
            account.accountEvaporation = static_cast<float>(season.evaporation[static_cast<std::size_t>(source.reservoir - 1)]);
            fromResults += "  " + name + " evaporation " + tools::oneDecimal(account.accountEvaporation) + " (reservoir " +
                           std::to_string(source.reservoir) + ", to " + tools::isoDate(season.dateKey) + ")\n";
        } else {
            fromOperator += "  " + name + " evaporation " + tools::oneDecimal(account.accountEvaporation) + "\n";
        }
        // The space is not replaced for any account, so it is listed as the operator's each time.
        fromOperator += "  " + name + " space " + tools::oneDecimal(account.accountSpace) + "\n";
        // The record is read with one layout and written with another,
        // ReservoirAccountRecord::written.
        out += formats::lineOf(account, ReservoirAccountRecord::written);
    }
    // Put together after the loop so that the values are grouped by where they came from and not
    // by account.
    note = "STORAL.IND: from the results:\n" + fromResults + "STORAL.IND: as " + accounts.name() +
           " gives them (the operator's):\n  the names\n" + fromOperator;
    if (afterReset)
        note += "Late-season fill, accrued since the reset (Storal asks for it at its console):\n" + lateFill;
    return out;
}

// Both output texts are complete before the first file is placed, so an error in any input leaves
// the folder as it was.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: storal-use [--day DATE] [--accounts FILE] RESULTS FOLDER\n"
        "Writes FOLDER/STORAL.USE from a results file (FLOWAC.NAL): for each user of FOLDER/STORAL.SPA,\n"
        "in its order, the storage its diversion used to DATE; a user with no diversion in the results\n"
        "gets no record (Storal charges it no use) and is listed.\n"
        "  --day DATE       the day the year-end accounts close, YYYY-MM-DD or year x 1000 + day of\n"
        "                   year (default: October 31 of the year of the results); the results file\n"
        "                   must hold that day\n"
        "  --accounts FILE  also writes FOLDER/STORAL.IND: the five accounts of FILE (STORAL.IND's\n"
        "                   layout; the operator's names and space) with the fill and evaporation that\n"
        "                   the results hold; says which values came from where\n"
        "Neither file may exist yet. Exit status 0 when written, 1 on an error (nothing is written),\n"
        "2 for a wrong command line.\n";
    std::vector<std::string> positional;
    std::optional<int> day;
    std::string accountsName;
    // Returns the exit status, so that a caller can report and leave in one statement.
    auto usageError = [&](const std::string& what) {
        err << "storal-use: " << what << " (see storal-use --help)\n";
        return 2;
    };
    using Kind = tools::Arguments::Kind;
    tools::Arguments line(argc, argv, {{"--day", "a date"}, {"--accounts", "a file"}});
    for (tools::Arguments::Item item{}; line.next(item);) {
        const std::string& a = item.text;
        if (item.kind == Kind::Help) {
            out << usage;
            return 0;
        } else if (item.kind == Kind::Version) {
            out << "storal-use 1.0\n";
            return 0;
        } else if (item.kind == Kind::NoValue) {
            return usageError(item.missing());
        } else if (item.kind == Kind::Unknown) {
            return usageError("unknown option " + a);
        } else if (item.kind == Kind::Operand) {
            positional.push_back(a);
        } else if (a == "--day") {
            // A date that cannot be parsed must stop the command here: an empty day means the
            // default to readSeason, and the mistake would pass as October 31.
            day = tools::parseDate(item.value);
            if (!day) return usageError("\"" + item.value + "\" is not a date (YYYY-MM-DD or year x 1000 + day of year)");
        } else {  // --accounts
            accountsName = item.value;
        }
    }
    if (positional.size() != 2) return usageError("expected RESULTS FOLDER");
    try {
        const std::string folder = positional[1].back() == '/' ? positional[1] : positional[1] + "/";
        platform::InputFile nal = platform::InputFile::open(positional[0]);
        const SeasonResults season = readSeason(nal, day);
        platform::InputFile spa = platform::InputFile::open(folder + "STORAL.SPA");
        const std::vector<User> users = readUsers(spa);
        std::vector<User> missing;
        // missing is filled while this list is built; the report below depends on it.
        std::vector<tools::PlacedFile> files{{folder + "STORAL.USE", storageUseFile(users, season, missing)}};
        std::string note;
        // An empty name stands for the option not given; note then stays empty too, and printing
        // it adds nothing.
        if (!accountsName.empty()) {
            platform::InputFile accounts = platform::InputFile::open(accountsName);
            files.push_back({folder + "STORAL.IND", accountsFile(accounts, season, note)});
        }
        // One call for both files, and before the report, which is printed only if it returns.
        tools::placeFiles(files);
        // With 10 users and 2 of them missing, this reports 8 of the 10.
        out << "STORAL.USE: storage used to " << tools::isoDate(season.dateKey) << " by "
            << users.size() - missing.size() << " of the " << users.size() << " users of STORAL.SPA, from "
            << nal.name() << "\n";
        if (!missing.empty()) {
            out << "STORAL.USE: no diversion in the results, so no use is charged, for:\n";
            for (const User& u : missing) out << "  " << u.number << " " << tools::visible(u.name) << "\n";
        }
        out << tools::visibleLines(note);
        return 0;
    } catch (const std::exception& e) {  // UseError, records::ReadError, platform::FileError
        // The message may quote names and text from the input files, so it is passed through
        // tools::visible before it is shown.
        err << tools::visible(e.what()) << "\n";
        return 1;
    }
}

}  // namespace storaluse
