// Each kind of problem the checker reports, shown on one small working directory changed in one
// place: the finding it must add (file, line, severity and the words of its message).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "Check.h"
#include "flowacct/input/InputError.h"
#include "flowacct/output/AllocationLines.h"
#include "platform/Stop.h"
#include "storage/Refusals.h"

namespace check {
namespace {

// The unchanged files of these two folders fix the line numbers, dates and names expected
// throughout the tests below, so a change to a file there means going through those expectations
// again. The tests work on copies, in memory or in a temporary folder.
const std::string flowCase = std::string(SOURCE_DIR) + "/tests/cases/flowacpc-storage-note";
const std::string storalCase = std::string(SOURCE_DIR) + "/tests/cases/storal-typical-year";

using Edit = std::function<void(Files&)>;

std::vector<std::string> lines(const std::string& text) { return splitLines(text); }
// Puts a line end after each line, the last one included, so a file that goes through here cannot
// end without one. The cases about a missing line end therefore cut the text itself with pop_back
// instead of editing its lines.
std::string joined(const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\n";
    return t;
}
// Columns from `column` on (1-based) of line n overwritten.
Edit put(const std::string& file, int n, int column, const std::string& text) {
    // The names and the text are captured by value because the edit runs long after put has
    // returned: the table is built at start-up and each edit is called inside its test.
    return [=](Files& f) {
        // The file must be in the map with a text. For an unknown name operator[] would add an
        // entry without one, and dereferencing that is undefined behaviour. Line n must exist too,
        // as nothing checks it here.
        auto ls = lines(*f[file]);
        std::string& l = ls[static_cast<std::size_t>(n - 1)];
        // A line too short for the new text is first filled with blanks. Seven characters at
        // column 17 need 16 + 7 = 23 columns, so a line of 20 grows by three; a longer line keeps
        // its length and the columns after the text do not move.
        if (l.size() < column - 1 + text.size()) l.resize(column - 1 + text.size(), ' ');
        l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
        f[file] = joined(ls);
    };
}
// Every line holding `part` dropped from the files named.
Edit drop(const std::vector<std::string>& files, const std::string& part) {
    // Dropping lines moves the later ones up, so an expected line number is that of the file after
    // the drop. Callers put blanks around a date key, as in " 2011194 ", to match it as a field of
    // its own and not as part of a longer number.
    return [=](Files& f) {
        for (const std::string& file : files) {
            std::vector<std::string> kept;
            for (const std::string& l : lines(*f[file]))
                if (l.find(part) == std::string::npos) kept.push_back(l);
            f[file] = joined(kept);
        }
    };
}
// An empty text still means a file that is there. A file that is not there is std::nullopt
// instead, as in the case of the missing file, and the checker words the two differently.
Edit text(const std::string& file, const std::string& t) {
    return [=](Files& f) { f[file] = t; };
}
// One row of the table. The place, the kind, the words and the quoted stop must all be met by a
// single line of the report; parts spread over two findings do not count.
struct Case {
    const char* name;
    bool storal;
    const char* answers;  // nullptr: none given
    // Must hold a function, since calling an empty std::function throws. Rows that need no change
    // give one that does nothing.
    Edit edit;
    // May go on to the column, as in "FLOWAC.HSF:5:17:". For a finding of no file it is the
    // severity that starts the line, as in "note:".
    const char* where;    // "FILE:LINE:" (or "FILE:") the finding starts with
    // Can also be "note", or empty to leave the severity unchecked. The row expecting "note:" at
    // the start needs the empty form, because the kind is looked for as ": note: " and nothing
    // stands before the word on that line.
    const char* kind;     // "error" or "warning"
    std::vector<const char*> words;
    // What the run says there, in the library's words, quoted whole in the finding (none: nothing).
    std::function<std::string()> says = {};
};

// A stop's message as the finding quotes it: its last line, without the blanks around it.
std::string stops(const records::Problem& p) {
    // A stop message may run over several lines, of which the finding quotes the last. An empty
    // message gives no lines, hence the test before back().
    const std::vector<std::string> ls = splitLines(p.message);
    return "the run stops: \"" + trim(ls.empty() ? "" : ls.back()) + "\"";
}
// An input with a name and no text, given to the library functions that word a stop. A row using
// it passes only if the message made from this empty input is the very one the finding quotes.
platform::InputFile none(const char* name) { return platform::InputFile::fromText(name, ""); }
using flowacct::input::CarriedFile;
using flowacct::input::DailyFile;

const char* const HSF = "FLOWAC.HSF";
const char* const HSD = "FLOWAC.HSD";
const char* const HSR = "FLOWAC.HSR";
// With three yes answers the totals come from FLOCAN.IND and FLOSYS.IND and the carried-over files
// are not read. Rows about the content of FLOWAC.ALD or FLOWAC.ALR therefore answer "N" or give no
// answers.
const char* const YYY = "Y\nY\nY\n";

const Case cases[] = {
    // Errors: the run's stops, in the file that holds the fault.
    {"unreadable field", false, YYY, put(HSF, 5, 17, "  12X.5"), "FLOWAC.HSF:5:17:", "error",
     {"columns 17-23: \"  12X.5\" is not a number (F7.0)"}},
    {"a day missing from the flow file only", false, YYY, drop({HSF}, " 2011194 "), "FLOWAC.HSF:13:", "error",
     {"day 2011-07-13 (2011194) is missing", "FLOWAC.HSD has it"},
     [] { return stops(flowacct::input::dailyWrongDate(none(HSD), DailyFile::diversions, 13190100, 2011194, 2011195)); }},
    {"a day twice in the diversion file", false, YYY,
     [](Files& f) {
         auto ls = lines(*f[HSD]);
         for (int k = 0; k < 6; ++k) ls[static_cast<std::size_t>(18 + k)] = ls[static_cast<std::size_t>(12 + k)];
         f[HSD] = joined(ls);
     },
     "FLOWAC.HSD:19:", "error", {"day 2011-07-11 (2011192) appears twice: lines 13 and 19"}},
    {"a record dated with another day", false, YYY, put(HSD, 14, 10, "2011199"), "FLOWAC.HSD:14:", "error",
     {"the record is dated 2011-07-18 (2011199), the day is 2011-07-11 (2011192)"},
     [] { return stops(flowacct::input::dailyWrongDate(none(HSD), DailyFile::diversions, 13195000, 2011199, 2011192)); }},
    {"rights out of order", false, YYY, put("FLOWAC.RTS", 6, 1, "  1860"), "FLOWAC.RTS:6:", "error",
     {"right 6 (1860-01-01 (18600101), line 6) is dated before right 5 (1882-01-01 (18820101), line 5)"},
     [] {
         // The date of the right out of order comes first, then that of the right before it. The
         // edit rewrites only the first six columns, the year, so the month and day of right 6
         // stay and its date becomes 18600101.
         return stops(flowacct::output::outOfOrderProblem(
             {18600101, 18820101, flowacct::engine::OutOfOrderRight::Step::allocation}));
     }},
    {"carried-over file of another day", false, "N\n", put("FLOWAC.ALD", 2, 10, "2011194"), "FLOWAC.ALD:2:10:",
     "error", {"dated 2011-07-13 (2011194), day 4 of this period is 2011-07-12 (2011193)"},
     [] { return stops(flowacct::input::carriedWrongDay(none("FLOWAC.ALD"), CarriedFile::diversions, 13195000, 2011194, 2011193)); }},
    {"carried-over file read only under some answers", false, nullptr, put("FLOWAC.ALD", 2, 10, "2011194"),
     "FLOWAC.ALD:2:", "error", {"only when the diversion totals are carried over"},
     [] { return stops(flowacct::input::carriedWrongDay(none("FLOWAC.ALD"), CarriedFile::diversions, 13195000, 2011194, 2011193)); }},
    {"a control file cut short (nothing after it is read against it)", false, YYY,
     [](Files& f) {
         // Keeps the first six lines. This row lists no words, so it rests on the quoted stop
         // alone, and its place names no line.
         auto ls = lines(*f["FLOWAC.IND"]);
         ls.resize(6);
         f["FLOWAC.IND"] = joined(ls);
     },
     "FLOWAC.IND:", "error", {}, [] { return stops(flowacct::input::endsInGroup({"FLOWAC.IND"}, 6)); }},
    {"a missing file", false, YYY, [](Files& f) { f["FLOWAC.HSR"] = std::nullopt; }, "FLOWAC.HSR:", "error",
     {"the file is not there"}, [] { return platform::missingFile("FLOWAC.HSR").message; }},
    {"storal: a stop only a flood-control answer Y leads to", true, nullptr, put("STORAL.SPA", 1, 46, "  50000.0"),
     "STORAL.SPA:1:46:", "error", {"only when a flood-control answer is Y"},
     [] { return stops(storage::floodCutBeyondSpace(1, 50000.0)); }},
    {"storal: carryover of another user", true, nullptr, put("STORAL.CRY", 2, 1, "10000009"), "STORAL.CRY:2:",
     "error", {"the record is not its user's"},
     [] { return stops(storage::carryoverOfOtherUser(none("STORAL.CRY"), 10000009, 10000001)); }},

    // Warnings: what the run accepts but is very likely a mistake.
    {"a day missing from all three daily files", false, YYY, drop({HSF, HSD, HSR}, " 2011195 "),
     "FLOWAC.HSF:16:", "warning",
     {"day 2011-07-14 (2011195) is missing from all three daily files: the run accounts day 2011-07-15 (2011196) as the day after 2011-07-13 (2011194)"}},
    {"last line without its line end", false, YYY,
     [](Files& f) { f[HSR]->pop_back(); }, "FLOWAC.HSR:30:", "warning", {"the last line has no line end"}},
    {"last line cut short", false, YYY, [](Files& f) { f[HSF]->resize(f[HSF]->size() - 4); f[HSF]->push_back('\n'); },
     "FLOWAC.HSF:30:", "warning", {"the last line is 20 columns, its record 23: flow (columns 17-23, 21-23 missing) read as blanks"}},
    {"a line within the file cut short", false, YYY, [](Files& f) { auto ls = lines(*f[HSR]); ls[4].resize(24); f[HSR] = joined(ls); },
     "FLOWAC.HSR:5:25:", "warning",
     {"the line is 24 columns, its record 37: evaporation (columns 24-30, 25-30 missing), precipitation (columns 31-37) "
      "read as blanks"}},
    {"many lines cut short: one finding", false, YYY,
     [](Files& f) { auto ls = lines(*f[HSR]); for (auto& l : ls) l.resize(30); f[HSR] = joined(ls); },
     "FLOWAC.HSR:1:31:", "warning", {"30 lines are shorter than the record's 37 columns, from here to line 30", "precipitation (columns 31-37)"}},
    {"every carried-over record of another day: one finding with the count", false, "N\n",
     [](Files& f) {
         // Position 9 with length 7 is columns 10 to 16, the date key. replace throws if a line is
         // shorter than nine characters, so each record must reach that far.
         auto ls = lines(*f["FLOWAC.ALD"]);
         for (auto& l : ls) l.replace(9, 7, "2011194");
         f["FLOWAC.ALD"] = joined(ls);
     },
     "FLOWAC.ALD:1:10:", "error",
     {"all 7 records are dated 2011-07-13 (2011194), day 4 of this period is 2011-07-12 (2011193): the file is of another day"}},
    {"an overdrawn storage account", false, YYY, [](Files&) {}, "FLOWAC.HSD:50:", "warning",
     {"the storage account of CEDAR CANAL (13195000) is overdrawn: its storage remaining is below 0 from 2011-07-17 "
      "(2011198), on 2 days, -36.9 AF on 2011-07-18 (2011199)"}},
    // The answers as the run takes them: only an upper-case Y is yes.
    {"answer y taken as no", false, "y\n", [](Files&) {}, "answers:1:", "warning",
     {"'y' is taken as no: only an upper-case Y is yes; the totals come from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM"}},
    {"answer with a blank before the Y taken as no", false, "Y\n Y\nY\n", [](Files&) {}, "answers:2:", "warning",
     {"' Y' is taken as no: only an upper-case Y is yes; the diversion totals come from FLOWAC.ALD and FLOWAC.ALR"}},
    {"an empty answer taken as no", false, "Y\nY\n\n", [](Files&) {}, "answers:3:", "warning",
     {"'' is taken as no: only an upper-case Y is yes; the reservoir system totals come from FLOWAC.ALM"}},
    {"answers that end before the first question", false, "", [](Files&) {}, "answers:1:", "warning",
     {"the answers end here", "taken as no"}},
    {"an upper-case Y said as a note", false, YYY, [](Files&) {}, "answers:2:", "note",
     {"'Y' is taken as yes: the diversion totals come from FLOCAN.IND"}},
    {"without answers: the files each way reads", false, nullptr, [](Files&) {}, "note:", "",
     {"N (or Y,N,N) reads FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM; Y,Y,Y reads FLOCAN.IND and FLOSYS.IND; Y,Y,N reads "
      "FLOCAN.IND and FLOWAC.ALM; Y,N,Y reads FLOWAC.ALD, FLOWAC.ALR and FLOSYS.IND"}},
    {"storal: a year of two digits", true, "25\nN\nN\nN\nN\nN\nN\n", [](Files&) {}, "answers:1:", "warning",
     {"'25' is read as the year 25, not a four-digit year (STORAL.USE is of 2023): Storal takes it as it stands and "
      "heads its tables \"TABLE  1.   25 ULMAR RIVER STORED WATER BY RESERVOIR\""}},
    {"storal: a year not of the files", true, "2031\nN\nN\nN\nN\nN\nN\n", [](Files&) {}, "answers:1:", "warning",
     {"is read as the year 2031, not a year of the files (STORAL.USE is of 2023)"}},
    {"storal: a lower-case flood-control answer is asked again", true, "2023\nn\nN\nN\nN\nN\nN\n", [](Files&) {},
     "answers:2:", "warning", {"'n' answers nothing: only an upper-case Y or N does, and the question is asked again"}},
    {"storal: a lower-case y at the carryover question", true, "2023\nN\nN\nN\ny\n\n", [](Files&) {}, "answers:5:",
     "warning", {"'y' is taken as no: only an upper-case Y is yes (\"DO YOU WANT TO CREATE A FILE OF THE CARRYOVER"}},
    {"a value of 9000000", false, YYY, put(HSF, 14, 17, "9000000"), "FLOWAC.HSF:14:", "warning",
     {"flow of 13186000 on 2011-07-13 (2011194) is 9000000 or more: the previous day's value will be used"}},
    {"a gauge missing on a later day", false, YYY, drop({HSF}, "13186000 2011194"), "FLOWAC.HSF:14:", "warning",
     {"13186000 is missing on 2011-07-13 (2011194): the previous day's value will be used"}},
    {"a last day without every gauge (not accounted)", false, YYY, drop({HSF}, "13190500 2011199"), "FLOWAC.HSF:28:",
     "warning", {"the last day, 2011-07-18 (2011199), lacks the reading of gauge 13190500", "the period ends on 2011-07-17"}},
    {"a negative diversion", false, YYY, put(HSD, 20, 17, "    -12"), "FLOWAC.HSD:20:", "warning",
     {"negative diversion -12.0 of 13195000 on 2011-07-12 (2011193)"}},
    {"a value ten times too large", false, YYY, put(HSD, 19, 17, "    200"), "FLOWAC.HSD:19:", "warning",
     {"diversion of 13190100 is 200.0 on 2011-07-12 (2011193)", "more than 5.0 times"}},
    {"an empty carried-over file that the answers read", false, "N\n", text("FLOWAC.ALD", ""), "FLOWAC.ALD:",
     "warning", {"FLOWAC.ALD is empty: every diversion's totals start at 0"}},
    {"an empty carried-over file, no answers given", false, nullptr, text("FLOWAC.ALD", ""), "FLOWAC.ALD:",
     "warning", {"is empty", "only when the diversion totals are carried over: answers N, or Y,N,..."}},
    {"a carried-over record for a number not in the list", false, "N\n", put("FLOWAC.ALD", 2, 1, "13195001"),
     "FLOWAC.ALD:2:", "warning",
     {"diversion 13195001 is not in FLOWAC.DPL: diversions 13195000 to 13207000 get carried-over totals of 0"}},
    {"a carried-over reservoir record out of order", false, "N\n", put("FLOWAC.ALR", 1, 1, "13194000"),
     "FLOWAC.ALR:1:", "warning", {"the record of reservoir 13194000 is read for reservoir 13190000"}},
    {"key diversions not in the list", false, YYY, [](Files&) {}, "FLOWAC.DPL:", "warning",
     {"key diversions 1320", "not in the list: the run counts their values as 0"}},
    {"a right's diversion not in the list", false, YYY, put("FLOWAC.RTS", 2, 28, "13195001"), "FLOWAC.RTS:2:26:",
     "warning", {"right 2: diversion 13195001 is not in FLOWAC.DPL: the right takes no part"}},
    {"storal: fill above the account's space", true, nullptr, put("STORAL.IND", 1, 38, "  999999.0"),
     "STORAL.IND:1:38:", "warning", {"is above the account's space", "the allocation runs its passes to their limit"},
     [] { return "(\"" + trim(storage::runawayMessage("QUARRYGAP         ")) + "\")"; }},
    {"storal: a carryover record named otherwise than its user", true, nullptr,
     put("STORAL.CRY", 2, 10, "CANAL Z"), "STORAL.CRY:2:10:", "warning",
     {"the name \"CANAL Z\" is not user 10000001's name \"CANAL A\""}},
    {"storal: an empty carryover file", true, nullptr, text("STORAL.CRY", ""), "STORAL.CRY:", "warning",
     {"STORAL.CRY is empty: every user's carryover is 0"}},
    {"storal: a use record for a user not in the list", true, nullptr, put("STORAL.USE", 2, 1, "10000099"),
     "STORAL.USE:2:", "warning", {"user 10000099 is not in STORAL.SPA: users 10000002 to", "are charged no use"}},
};

class CheckCases : public testing::TestWithParam<Case> {};

// The empty prefix matters: each line then begins with the bare file name, which the comparisons
// with a row's place rely on.
std::string showAll(const std::vector<Finding>& found) { return textReport(found, ""); }

// Each row is a test of its own that reads the folder afresh and edits only the copy in memory, so
// no edit reaches another row or the files on disk.
TEST_P(CheckCases, ReportsTheProblem) {
    const Case& c = GetParam();
    Options o;
    o.storal = c.storal;
    // A null pointer leaves the option unset, meaning no answers were given. An empty string is
    // set, and means answers that end before the first question; the checker reports the two
    // differently.
    if (c.answers) o.answers = c.answers;
    const std::string dir = c.storal ? storalCase : flowCase;
    Files f = readFiles(dir, c.storal ? storalInputs : flowInputs);
    c.edit(f);
    const auto found = c.storal ? checkStoral(f, o) : checkFlow(f, o);
    const std::string all = showAll(found);
    bool met = false;
    for (const std::string& l : lines(all)) {
        if (l.rfind(c.where, 0) != 0) continue;
        if (*c.kind && l.find(std::string(": ") + c.kind + ": ") == std::string::npos) continue;
        // Starts anew for each line, so that one finding has to hold the quoted stop and every
        // word by itself.
        bool every = !c.says || l.find(c.says()) != std::string::npos;
        for (const char* w : c.words) every = every && l.find(w) != std::string::npos;
        met = met || every;
    }
    EXPECT_TRUE(met) << "wanted " << c.where << " " << c.kind << "; found:\n" << all;
    if (std::string(c.kind) == "warning") {  // a warning alone never turns into an error
        // Only the start is compared, because the number of warnings differs from row to row: the
        // unedited flow folder already has two of its own.
        EXPECT_EQ(countsLine(found).rfind("0 errors", 0), 0u) << all;
    }
}

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique,
// so two rows may not differ in punctuation alone. The cast is needed because isalnum is undefined
// for a negative char.
INSTANTIATE_TEST_SUITE_P(Kinds, CheckCases, testing::ValuesIn(cases), [](const auto& info) {
    std::string n;
    for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

// The exact counts are the baseline of the table above, which looks only for the finding it wants.
// A new warning on the unchanged files shows up here.
TEST(Check, CleanDirectoriesHaveNoError) {
    Options o;
    o.answers = YYY;
    // the key diversions, and CEDAR CANAL's storage account overdrawn on the last two days
    EXPECT_EQ(countsLine(checkFlow(readFiles(flowCase, flowInputs), o)), "0 errors, 2 warnings\n");
    Options s;
    s.storal = true;
    EXPECT_EQ(countsLine(checkStoral(readFiles(storalCase, storalInputs), s)), "0 errors, 0 warnings\n");
}

TEST(Check, ManyProblemsAtOnceSortedByFileAndLine) {
    Options o;
    o.answers = YYY;
    Files f = readFiles(flowCase, flowInputs);
    put(HSD, 20, 17, "    -12")(f);
    put(HSF, 14, 17, "9000000")(f);
    f[HSR]->pop_back();
    const std::string all = showAll(checkFlow(f, o));
    const auto a = all.find("FLOWAC.DPL:"), b = all.find("FLOWAC.HSD:20:"), c = all.find("FLOWAC.HSF:14:"),
               d = all.find("FLOWAC.HSR:30:");
    // Checking d alone is enough. npos is the largest value of its type, so if one of the other
    // three findings were missing, the chain of comparisons below would fail.
    ASSERT_NE(d, std::string::npos) << all;
    EXPECT_TRUE(a < b && b < c && c < d) << all;
}

TEST(Check, FlowReadersGoOnPastAnError) {
    Options o;
    // The answer N is needed for the third fault: under three yes answers FLOWAC.ALD would not be
    // read and its wrong date not reported.
    o.answers = "N\n";
    Files f = readFiles(flowCase, flowInputs);
    put(HSF, 5, 17, "  12X.5")(f);
    put(HSD, 20, 17, "  4.4.4")(f);
    put("FLOWAC.ALD", 2, 10, "2011194")(f);
    const auto found = checkFlow(f, o);
    const std::string all = showAll(found);
    for (const char* at : {"FLOWAC.HSF:5:17: error:", "FLOWAC.HSD:20:17: error:", "FLOWAC.ALD:2:10: error:"})
        EXPECT_NE(all.find(at), std::string::npos) << at << "\n" << all;
    // Three faults must give exactly three errors, so a field that cannot be read may not bring
    // further errors after it.
    EXPECT_EQ(countsLine(found).rfind("3 errors", 0), 0u) << all;
}

TEST(Check, StoralReadersGoOnPastAnError) {
    Options o;
    o.storal = true;
    Files f = readFiles(storalCase, storalInputs);
    put("STORAL.CRY", 2, 1, "10000009")(f);
    put("STORAL.USE", 4, 17, "   3X.0")(f);
    const auto found = checkStoral(f, o);
    const std::string all = showAll(found);
    EXPECT_NE(all.find("STORAL.CRY:2:1: error:"), std::string::npos) << all;
    EXPECT_NE(all.find("STORAL.USE:4:17: error:"), std::string::npos) << all;
    EXPECT_EQ(countsLine(found), "2 errors, 0 warnings\n") << all;
}

// The allocation of one account running to its pass limit is that account's warning only (an
// account without a record, of no name, is not taken for it).
TEST(Check, ARunawayAllocationIsItsOwnAccountsWarning) {
    Options o;
    o.storal = true;
    Files f = readFiles(storalCase, storalInputs);
    put("STORAL.IND", 1, 38, "  999999.0")(f);
    f["STORAL.IND"] = joined([&] {
        auto ls = lines(*f["STORAL.IND"]);
        ls.pop_back();  // account 5 has no record: the run stops on that too
        return ls;
    }());
    const auto found = checkStoral(f, o);
    const std::string all = showAll(found);
    // The singular "1 error" is countsLine's form for one. The count is exact, so a second
    // warning, for the account whose record was removed, would fail here.
    EXPECT_EQ(countsLine(found), "1 error, 1 warning\n") << all;
    EXPECT_NE(all.find("STORAL.IND:1:38: warning:"), std::string::npos) << all;
}

TEST(Check, JsonHoldsEveryField) {
    // Built directly, without a folder, to fix both formats to the character. The columns go into
    // the message as well as into fields of their own, the quotes are escaped in the JSON, and the
    // prefix "run/" goes before the file name.
    Finding f = unreadable("FLOWAC.HSF", 152, 17, 23, "  12X.5", "F7.0");
    EXPECT_EQ(textReport({f}, ""), "FLOWAC.HSF:152:17: error: columns 17-23: \"  12X.5\" is not a number (F7.0)\n");
    EXPECT_EQ(jsonReport({f}, "run/"),
              "{\"problems\": [\n  {\"file\": \"run/FLOWAC.HSF\", \"line\": 152, \"firstColumn\": 17, \"lastColumn\": 23, "
              "\"severity\": \"error\", \"message\": \"columns 17-23: \\\"  12X.5\\\" is not a number (F7.0)\", "
              "\"found\": \"  12X.5\", \"expected\": \"F7.0\", \"answers\": \"\"}\n], \"errors\": 1, \"warnings\": 0}\n");
}

// A case's folder copied to a folder of its own, removed at the end.
struct Folder {
    std::filesystem::path dir;
    explicit Folder(const std::string& from) {
        // The name comes from the running test, so a Folder can be made only inside one. Two alive
        // at once in the same test would share one directory; a loop must make each within its own
        // pass.
        dir = std::filesystem::temp_directory_path() /
              ("flowac-check-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since copy_file fails on a file that
        // already exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& e : std::filesystem::directory_iterator(from))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir / e.path().filename());
    }
    // Uses the overload with an error code because an exception leaving a destructor would end the
    // program; a removal that fails is ignored.
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string at(const char* name) const { return (dir / name).string(); }
};

// A file that the program refuses at start-up is an error in the program's words, found without
// waiting on it or reading it whole; the other files are still checked.
TEST(CheckFiles, AFileTheProgramRefusesIsAnErrorInItsWords) {
    struct Kind {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    // Each entry puts something unusable in the place of FLOWAC.HSR. For the size, 3LL << 30 is
    // 3221225472, the number in the message; the file is written and closed first because
    // resize_file needs an existing one.
    const Kind kinds[] = {
#ifndef _WIN32
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "FLOWAC.HSR: is a pipe (FIFO), not a file"},
#endif
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "FLOWAC.HSR: is a folder, not a file"},
        {"3 GB", [](const std::string& p) { std::ofstream(p, std::ios::binary).put('x'); std::filesystem::resize_file(p, 3LL << 30); },
         "FLOWAC.HSR: is 3221225472 bytes long, more than the 67108864 bytes of any basin's file"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Folder f(flowCase);
        // The copied file has to go first: neither mkfifo nor create_directory replaces a file of
        // the same name.
        std::filesystem::remove(f.at("FLOWAC.HSR"));
        k.make(f.at("FLOWAC.HSR"));
        Options o;
        o.dir = f.dir.string();
        o.answers = YYY;
        const auto found = checkFlow(readFiles(o.dir, flowInputs), o);
        const std::string all = showAll(found);
        EXPECT_NE(all.find(std::string("FLOWAC.HSR:1:1: error: the file cannot be used: the run stops (\"") + k.says + "\")"),
                  std::string::npos) << all;
        EXPECT_NE(all.find("FLOWAC.DPL:1:1: warning: key diversions"), std::string::npos) << all;
        EXPECT_EQ(countsLine(found).rfind("1 error", 0), 0u) << all;
        // --answers is read the same way
        EXPECT_EQ(readInput(f.at("FLOWAC.HSR"), "answers").refusal.value_or(""),
                  " answers" + std::string(k.says).substr(std::string("FLOWAC.HSR").size()));
    }
}

#ifndef _WIN32
// Nothing ever opens the other end of this FIFO, so a reader that opened it in the ordinary
// blocking way would hang the test instead of failing it.
TEST(CheckFiles, AStoralFifoIsRefusedWithoutWaiting) {
    Folder f(storalCase);
    std::filesystem::remove(f.at("STORAL.CRY"));
    ASSERT_EQ(::mkfifo(f.at("STORAL.CRY").c_str(), 0644), 0);
    Options o;
    o.storal = true;
    o.dir = f.dir.string();
    const std::string all = showAll(checkStoral(readFiles(o.dir, storalInputs), o));
    EXPECT_NE(all.find("STORAL.CRY:1:1: error: the file cannot be used: the run stops (\"STORAL.CRY: is a pipe (FIFO), not a file\")"),
              std::string::npos) << all;
}
#endif

// An earlier run's report stream file is an error of its own; the runs in memory go on past it
// (no false warning of carried-over totals read against lists never read, no warning lost).
TEST(CheckFiles, AnEarlierReportStreamFileDoesNotStopTheCheck) {
    Folder f(flowCase);
    std::ofstream(f.at("FLOWAC.R03")) << "EARLIER REPORT\n";
    Options o;
    // Files holds texts and refusals but no path, so the check can learn of the report file only
    // through this folder.
    o.dir = f.dir.string();
    const auto found = checkFlow(readFiles(o.dir, flowInputs), o);
    const std::string all = showAll(found);
    EXPECT_NE(all.find("FLOWAC.R03:1:1: error: an output of an earlier run is there: the run stops (\" FILE FLOWAC.R03 ALREADY EXISTS\")"),
              std::string::npos) << all;
    EXPECT_EQ(all.find("diversions 0 to 0"), std::string::npos) << all;
    EXPECT_NE(all.find("FLOWAC.DPL:1:1: warning: key diversions"), std::string::npos) << all;
    // The account is overdrawn only from 2011198, the ninth day, so this warning shows that the
    // accounting in memory ran on well past the start.
    EXPECT_NE(all.find("is overdrawn"), std::string::npos) << all;
    EXPECT_EQ(countsLine(found).rfind("1 error", 0), 0u) << all;
}

}  // namespace
}  // namespace check
