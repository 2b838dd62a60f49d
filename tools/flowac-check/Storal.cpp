// The check of a storage-allocation directory: the program's steps run in memory, then the
// checker's own look at the users' files and the accounts.
#include <set>

#include "Check.h"
#include "Layouts.h"
#include "platform/Console.h"
#include "platform/Stop.h"
#include "records/Read.h"
#include "storage/Program.h"
#include "storage/Refusals.h"
#include "storage/Storal.h"

namespace check {

namespace {

// Answers that take the run to its end without asking for anything it would stop on: a year,
// then "N" to every question.
const std::string defaultAnswers = "2000\nN\nN\nN\nN\nN\nN\nN\nN\nN\nN\nN\nN\n";

class NoOutputs : public storage::StoralOutputs {
public:
    void report(std::string_view text) override {
        if (!heading.empty()) return;
        const std::size_t at = text.find("ULMAR RIVER");  // the first table's title, with the year
        if (at == std::string_view::npos) return;
        const std::size_t from = text.rfind('\n', at), to = text.find('\n', at);
        heading = trim(std::string(text.substr(from == std::string_view::npos ? 0 : from + 1,
                                               to == std::string_view::npos ? std::string_view::npos : to - from - 1)));
    }
    std::string heading;  // Table 1's title line
    void flushReport() override {}
    void carryout(std::string_view) override {}
    void fillAllocated(const storage::FillTrace& t) override { trace = t; }
    storage::FillTrace trace;  // which accounts ran to the pass limit
};

// A stop of the dialogue or the allocation, at the place its problem names: a console answer is
// the answers' fault.
Finding refusalFinding(const records::Problem& p, const std::string& answersFile) {
    const std::string quoted = "the run stops: \"" + trim(p.message) + "\"";
    if (p.file.empty()) return errorAt(answersFile, 0, quoted);  // an answer the run cannot use
    return errorAt(p.file, p.line, quoted, p.firstColumn, p.lastColumn);
}

std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// STORAL.USE matched to the users in list order, as the run matches it: a record that is not the
// next user's waits, and every user passed over is charged no use.
void useOrder(const storage::Storal& s, const std::string& text, std::vector<Finding>& out) {
    using formats::storal::UseRecord;
    platform::InputFile use = platform::InputFile::fromText("STORAL.USE", text);
    records::Record r;
    int i = 1;
    const int n = s.userCount();
    while (i <= n) {
        int number = 0;
        try {
            if (!use.read(UseRecord::layout, r)) return;
            number = UseRecord::from(r).userNumber;
        } catch (const records::ReadError&) {
            return;
        }
        int at = 0;
        for (int j = i; j <= n && !at; ++j)
            if (s.user(j).userNumber == number) at = j;
        if (at == 0) {
            bool listed = false;
            for (int j = 1; j <= n; ++j) listed = listed || s.user(j).userNumber == number;
            out.push_back(warningAt("STORAL.USE", use.lineNo(),
                                    "user " + std::to_string(number) +
                                        (listed ? " is out of the order of STORAL.SPA" : " is not in STORAL.SPA") +
                                        ": users " + std::to_string(s.user(i).userNumber) + " to " +
                                        std::to_string(s.user(n).userNumber) + " are charged no use",
                                    layouts::userNumber.first, layouts::userNumber.last));
            return;
        }
        i = at + 1;
    }
}

// What a reader found, in the checker's words where they say more than the run's message.
Finding readerFinding(const records::Problem& p) {
    Finding f = fromProblem(p);
    if (p.kind == records::Problem::Kind::wrongRecord) {
        f.problem.firstColumn = layouts::userNumber.first;
        f.problem.lastColumn = layouts::userNumber.last;
        f.problem.message = "the record is not its user's; " + f.problem.message;
    }
    return f;
}

// One run of the program's steps in memory, with what it showed on the console.
struct Run {
    storage::Storal state;
    std::vector<Finding> stop;
    storage::FillTrace trace;
    std::vector<platform::Console::Answer> answers;
    std::string heading;
};

Run runSteps(const Files& files, std::string answers, const std::string& answersFile) {
    Run run;
    auto in = [&](const char* name) { return platform::InputFile::fromText(name, *files.at(name)); };
    storage::StoralInputs inputs{in("STORAL.IND"), in("STORAL.CRY"), in("STORAL.SPA"), in("STORAL.USE"),
                                 in("STORAL.UNC")};
    run.state.runDate = "20000101";
    platform::Console console(std::move(answers));
    NoOutputs none;
    records::CollectingSink sink;  // the readers go on past what they find wrong
    try {
        storage::allocateYear(console, inputs, none, run.state, sink);
    } catch (const storage::Refusal& r) {
        run.stop.push_back(refusalFinding(r.problem, answersFile));
    } catch (const records::ReadError& e) {
        run.stop.push_back(unreadable(e.file(), e.line(), e.firstColumn(), e.lastColumn(), e.text(), e.field()));
    }
    for (const records::Problem& p : sink.problems()) run.stop.push_back(readerFinding(p));
    run.trace = std::move(none.trace);
    run.answers = console.answers();
    run.heading = none.heading;
    return run;
}

// The years of STORAL.USE's date keys (columns 10-16, as in FLOWAC.ALD), the lowest and highest.
std::pair<int, int> useYears(const std::string& text) {
    int lo = 0, hi = 0;
    for (const std::string& l : splitLines(text)) {
        if (l.size() < 16) continue;
        const std::string key = trim(l.substr(9, 7));
        if (key.size() != 7 || key.find_first_not_of("0123456789") != std::string::npos) continue;
        const int year = std::stoi(key) / 1000;
        lo = lo == 0 ? year : std::min(lo, year);
        hi = std::max(hi, year);
    }
    return {lo, hi};
}

// The year answered and how each Y/N answer is taken (only an upper-case Y is yes; a
// flood-control question takes only Y or N and is asked again on anything else).
void answerFindings(const Run& run, const std::string& useText, const std::string& file, std::vector<Finding>& out) {
    for (const platform::Console::Answer& a : run.answers) {
        if (a.line == 0) continue;  // the end of the answers: a stop, said by the run's own finding
        if (a.question.find("FOUR DIGIT YEAR") != std::string::npos) {
            const int year = run.state.year;
            const auto [lo, hi] = useYears(useText);
            const bool digits = year >= 1000 && year <= 9999;
            const bool inRange = lo == 0 || (year >= lo && year <= hi);
            if (digits && inRange) {
                out.push_back(noteAt(file, a.line, "the year is " + std::to_string(year)));
                continue;
            }
            const std::string range = lo == 0 ? "" : lo == hi ? " (STORAL.USE is of " + std::to_string(lo) + ")"
                                                              : " (STORAL.USE is of " + std::to_string(lo) + " to " + std::to_string(hi) + ")";
            out.push_back(warningAt(file, a.line,
                                    shownAnswer(a.text) + " is read as the year " + std::to_string(year) + ", " +
                                        (digits ? "not a year of the files" + range : "not a four-digit year" + range) +
                                        ": Storal takes it as it stands" +
                                        (run.heading.empty() ? std::string() : " and heads its tables \"" + run.heading + "\"")));
            continue;
        }
        if (a.question.find("Y/N") == std::string::npos) continue;
        const char c = a.text.empty() ? '\0' : a.text[0];
        // the question itself, without the lines shown before it (the echoed spaces)
        std::string question = a.question;
        std::size_t from = 0;
        for (const char* start : {"WAS THE FAILURE", "DO YOU", "LATE SEASON FILL FOR"})
            if (const std::size_t q = question.rfind(start); q != std::string::npos) from = std::max(from, q);
        question = question.substr(from);
        if (const std::size_t q = question.rfind("Y/N"); q != std::string::npos)
            question = question.substr(0, q + (question.compare(q, 5, "Y/N/Q") == 0 ? 5 : 3));
        if (question.size() > 110) question = "..." + question.substr(question.size() - 110);
        const std::string asked = " (\"" + question + "\")";
        const bool flood = a.question.find("FLOOD CONTROL") != std::string::npos;
        const bool quits = a.question.find("Y/N/Q") != std::string::npos;
        if (c == 'Y' || c == 'N' || (quits && c == 'Q'))
            out.push_back(noteAt(file, a.line, shownAnswer(a.text) + " is taken as " + (c == 'Y' ? "yes" : c == 'N' ? "no" : "quit") + asked));
        else if (flood)
            out.push_back(warningAt(file, a.line, shownAnswer(a.text) + " answers nothing: only an upper-case Y or N does, and the question is asked again" + asked));
        else
            out.push_back(warningAt(file, a.line, shownAnswer(a.text) + " is taken as no: only an upper-case Y is yes" + asked));
    }
}

}  // namespace

std::vector<Finding> checkStoral(const Files& given, const Options& options) {
    std::vector<Finding> out;
    Files files = given;
    unusableInputs(files, storalInputs, out);
    outputsThere(options.dir, {"STORAL.RPT", "CARRYOUT"}, out);
    std::string answers = options.answers ? *options.answers : defaultAnswers;
    Run run = runSteps(files, answers, options.answersFile);
    for (Finding& f : run.stop) out.push_back(f);
    if (options.answers) answerFindings(run, *files.at("STORAL.USE"), options.answersFile, out);
    if (!options.answers) {
        // A flood-control answer Y cuts a space or the carryover: the stops it leads to.
        for (const char* flood : {"2000\nY\nN\n", "2000\nN\nY\n"}) {
            Run y = runSteps(files, std::string(flood) + defaultAnswers.substr(5), options.answersFile);
            for (Finding& f : y.stop) {
                bool seen = false;
                for (const Finding& g : run.stop) seen = seen || g.problem.message == f.problem.message;
                if (seen) continue;
                f.when = "only when a flood-control answer is Y";
                out.push_back(f);
            }
        }
    }
    const storage::Storal& s = run.state;

    // An account's fill above its space: the allocation can never place it all.
    for (int r = 1; r <= storage::accountCount; ++r) {
        const storage::ReservoirAccount& a = s.accounts[static_cast<std::size_t>(r)];
        const bool above = a.accountFill > a.accountSpace;
        bool runaway = false;
        for (const storage::AccountTrace& t : run.trace) runaway = runaway || (t.account == r && t.runaway);
        if (!above && !runaway) continue;
        const std::string loop =
            "the allocation runs its passes to their limit (\"" + trim(storage::runawayMessage(a.accountName)) + "\")";
        out.push_back(warningAt("STORAL.IND", r,
                                "the fill of " + trim(a.accountName) + ", " + shown(a.accountFill) +
                                    (above ? ", is above the account's space " + shown(a.accountSpace) +
                                                 (runaway ? ": " + loop : ": the allocation cannot place it all")
                                           : ", cannot be placed with the users' space: " + loop),
                                layouts::accountFill.first, layouts::accountFill.last));
    }

    if (!s.users.empty() && files.at("STORAL.CRY")->find_first_not_of(" \r\n") == std::string::npos)
        out.push_back(warningAt("STORAL.CRY", 0, "STORAL.CRY is empty: every user's carryover is 0"));

    // STORAL.CRY's names against the users' names.
    platform::InputFile cry = platform::InputFile::fromText("STORAL.CRY", *files.at("STORAL.CRY"));
    records::Record r;
    for (std::size_t i = 0; i < s.users.size(); ++i) {
        try {
            if (!cry.read(formats::storal::CarryoverRecord::layout, r)) break;
            const formats::storal::CarryoverRecord record = formats::storal::CarryoverRecord::from(r);
            const storage::User& u = s.users[i];
            const std::string name = trim(record.name);
            if (record.userNumber == u.userNumber && name != trim(u.userName) && !name.empty())
                out.push_back(warningAt("STORAL.CRY", cry.lineNo(),
                                        "the name \"" + name + "\" is not user " +
                                            std::to_string(u.userNumber) + "'s name \"" + trim(u.userName) +
                                            "\" in STORAL.SPA: is the record this user's?",
                                        layouts::carryoverName.first, layouts::carryoverName.last));
        } catch (const records::ReadError&) {
            break;
        }
    }
    if (!s.users.empty()) useOrder(s, *files.at("STORAL.USE"), out);
    for (const std::string& n : storalInputs)
        if (auto w = lastLineEnd(n, *files.at(n))) out.push_back(*w);
    sortFindings(out);
    return out;
}

}  // namespace check
