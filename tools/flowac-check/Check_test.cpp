// Each kind of problem the checker reports, shown on one small working directory changed in one
// place: the finding it must add (file, line, severity and the words of its message).
#include <gtest/gtest.h>

#include <functional>

#include "Check.h"
#include "flowacct/input/InputError.h"
#include "flowacct/output/AllocationLines.h"
#include "platform/Stop.h"
#include "storage/Refusals.h"

namespace check {
namespace {

const std::string flowCase = std::string(SOURCE_DIR) + "/tests/cases/flowacpc-storage-note";
const std::string storalCase = std::string(SOURCE_DIR) + "/tests/cases/storal-typical-year";

using Edit = std::function<void(Files&)>;

std::vector<std::string> lines(const std::string& text) { return splitLines(text); }
std::string joined(const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\n";
    return t;
}
// Columns from `column` on (1-based) of line n overwritten.
Edit put(const std::string& file, int n, int column, const std::string& text) {
    return [=](Files& f) {
        auto ls = lines(*f[file]);
        std::string& l = ls[static_cast<std::size_t>(n - 1)];
        if (l.size() < column - 1 + text.size()) l.resize(column - 1 + text.size(), ' ');
        l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
        f[file] = joined(ls);
    };
}
// Every line holding `part` dropped from the files named.
Edit drop(const std::vector<std::string>& files, const std::string& part) {
    return [=](Files& f) {
        for (const std::string& file : files) {
            std::vector<std::string> kept;
            for (const std::string& l : lines(*f[file]))
                if (l.find(part) == std::string::npos) kept.push_back(l);
            f[file] = joined(kept);
        }
    };
}
Edit text(const std::string& file, const std::string& t) {
    return [=](Files& f) { f[file] = t; };
}
struct Case {
    const char* name;
    bool storal;
    const char* answers;  // nullptr: none given
    Edit edit;
    const char* where;    // "FILE:LINE:" (or "FILE:") the finding starts with
    const char* kind;     // "error" or "warning"
    std::vector<const char*> words;
    // What the run says there, in the library's words, quoted whole in the finding (none: nothing).
    std::function<std::string()> says = {};
};

// A stop's message as the finding quotes it: its last line, without the blanks around it.
std::string stops(const records::Problem& p) {
    const std::vector<std::string> ls = splitLines(p.message);
    return "the run stops: \"" + trim(ls.empty() ? "" : ls.back()) + "\"";
}
platform::InputFile none(const char* name) { return platform::InputFile::fromText(name, ""); }
using flowacct::input::CarriedFile;
using flowacct::input::DailyFile;

const char* const HSF = "FLOWAC.HSF";
const char* const HSD = "FLOWAC.HSD";
const char* const HSR = "FLOWAC.HSR";
const char* const YYY = "Y\nY\nY\n";

const Case cases[] = {
    // Errors: the run's stops, in the file that holds the fault.
    {"unreadable field", false, YYY, put(HSF, 5, 17, "  12X.5"), "FLOWAC.HSF:5:17:", "error",
     {"columns 17-23: \"  12X.5\" is not a number (F7.0)"}},
    {"a day missing from the flow file only", false, YYY, drop({HSF}, " 2011194 "), "FLOWAC.HSF:13:", "error",
     {"day 2011194 is missing", "FLOWAC.HSD has it"},
     [] { return stops(flowacct::input::dailyWrongDate(none(HSD), DailyFile::diversions, 13190100, 2011194, 2011195)); }},
    {"a day twice in the diversion file", false, YYY,
     [](Files& f) {
         auto ls = lines(*f[HSD]);
         for (int k = 0; k < 6; ++k) ls[static_cast<std::size_t>(18 + k)] = ls[static_cast<std::size_t>(12 + k)];
         f[HSD] = joined(ls);
     },
     "FLOWAC.HSD:19:", "error", {"day 2011192 appears twice: lines 13 and 19"}},
    {"rights out of order", false, YYY, put("FLOWAC.RTS", 6, 1, "  1860"), "FLOWAC.RTS:6:", "error",
     {"right 6 (18600101, line 6) is dated before right 5 (18820101, line 5)"},
     [] {
         return stops(flowacct::output::outOfOrderProblem(
             {18600101, 18820101, flowacct::engine::OutOfOrderRight::Step::allocation}));
     }},
    {"carried-over file of another day", false, "N\n", put("FLOWAC.ALD", 2, 10, "2011194"), "FLOWAC.ALD:2:10:",
     "error", {"dated 2011194, day 4 of this period is 2011193"},
     [] { return stops(flowacct::input::carriedWrongDay(none("FLOWAC.ALD"), CarriedFile::diversions, 13195000, 2011194, 2011193)); }},
    {"carried-over file read only under some answers", false, nullptr, put("FLOWAC.ALD", 2, 10, "2011194"),
     "FLOWAC.ALD:2:", "error", {"only when the diversion totals are carried over"},
     [] { return stops(flowacct::input::carriedWrongDay(none("FLOWAC.ALD"), CarriedFile::diversions, 13195000, 2011194, 2011193)); }},
    {"a control file cut short (nothing after it is read against it)", false, YYY,
     [](Files& f) {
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
     {"day 2011195 is missing from all three daily files: the run accounts day 2011196 as the day after 2011194"}},
    {"last line without its line end", false, YYY,
     [](Files& f) { f[HSR]->pop_back(); }, "FLOWAC.HSR:30:", "warning", {"the last line has no line end"}},
    {"last line cut short", false, YYY, [](Files& f) { f[HSF]->resize(f[HSF]->size() - 4); f[HSF]->push_back('\n'); },
     "FLOWAC.HSF:30:", "warning", {"the last line is 20 columns, its record 23"}},
    {"a value of 9000000", false, YYY, put(HSF, 14, 17, "9000000"), "FLOWAC.HSF:14:", "warning",
     {"flow of 13186000 on day 2011194 is 9000000 or more: the previous day's value will be used"}},
    {"a gauge missing on a later day", false, YYY, drop({HSF}, "13186000 2011194"), "FLOWAC.HSF:14:", "warning",
     {"13186000 is missing on day 2011194: the previous day's value will be used"}},
    {"a negative diversion", false, YYY, put(HSD, 20, 17, "    -12"), "FLOWAC.HSD:20:", "warning",
     {"negative diversion -12.0 of 13195000 on day 2011193"}},
    {"a value ten times too large", false, YYY, put(HSD, 19, 17, "    200"), "FLOWAC.HSD:19:", "warning",
     {"diversion of 13190100 is 200.0 on day 2011193", "more than 5.0 times"}},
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

std::string showAll(const std::vector<Finding>& found) { return textReport(found, ""); }

TEST_P(CheckCases, ReportsTheProblem) {
    const Case& c = GetParam();
    Options o;
    o.storal = c.storal;
    if (c.answers) o.answers = c.answers;
    const std::string dir = c.storal ? storalCase : flowCase;
    Files f = readFiles(dir, c.storal ? storalInputs : flowInputs);
    c.edit(f);
    const auto found = c.storal ? checkStoral(f, o) : checkFlow(f, o);
    const std::string all = showAll(found);
    bool met = false;
    for (const std::string& l : lines(all)) {
        if (l.rfind(c.where, 0) != 0 || l.find(std::string(": ") + c.kind + ": ") == std::string::npos) continue;
        bool every = !c.says || l.find(c.says()) != std::string::npos;
        for (const char* w : c.words) every = every && l.find(w) != std::string::npos;
        met = met || every;
    }
    EXPECT_TRUE(met) << "wanted " << c.where << " " << c.kind << "; found:\n" << all;
    if (std::string(c.kind) == "warning") {  // a warning alone never turns into an error
        EXPECT_EQ(countsLine(found).rfind("0 errors", 0), 0u) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckCases, testing::ValuesIn(cases), [](const auto& info) {
    std::string n;
    for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(Check, CleanDirectoriesHaveNoError) {
    Options o;
    o.answers = YYY;
    EXPECT_EQ(countsLine(checkFlow(readFiles(flowCase, flowInputs), o)), "0 errors, 1 warning\n");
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
    ASSERT_NE(d, std::string::npos) << all;
    EXPECT_TRUE(a < b && b < c && c < d) << all;
}

TEST(Check, FlowReadersGoOnPastAnError) {
    Options o;
    o.answers = "N\n";
    Files f = readFiles(flowCase, flowInputs);
    put(HSF, 5, 17, "  12X.5")(f);
    put(HSD, 20, 17, "  4.4.4")(f);
    put("FLOWAC.ALD", 2, 10, "2011194")(f);
    const auto found = checkFlow(f, o);
    const std::string all = showAll(found);
    for (const char* at : {"FLOWAC.HSF:5:17: error:", "FLOWAC.HSD:20:17: error:", "FLOWAC.ALD:2:10: error:"})
        EXPECT_NE(all.find(at), std::string::npos) << at << "\n" << all;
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
    EXPECT_EQ(countsLine(found), "1 error, 1 warning\n") << all;
    EXPECT_NE(all.find("STORAL.IND:1:38: warning:"), std::string::npos) << all;
}

TEST(Check, JsonHoldsEveryField) {
    Finding f = unreadable("FLOWAC.HSF", 152, 17, 23, "  12X.5", "F7.0");
    EXPECT_EQ(textReport({f}, ""), "FLOWAC.HSF:152:17: error: columns 17-23: \"  12X.5\" is not a number (F7.0)\n");
    EXPECT_EQ(jsonReport({f}, "run/"),
              "{\"problems\": [\n  {\"file\": \"run/FLOWAC.HSF\", \"line\": 152, \"firstColumn\": 17, \"lastColumn\": 23, "
              "\"severity\": \"error\", \"message\": \"columns 17-23: \\\"  12X.5\\\" is not a number (F7.0)\", "
              "\"found\": \"  12X.5\", \"expected\": \"F7.0\", \"answers\": \"\"}\n], \"errors\": 1, \"warnings\": 0}\n");
}

}  // namespace
}  // namespace check
