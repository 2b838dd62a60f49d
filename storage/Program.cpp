// The storage-allocation run, step by step: open the files, read the users and their carryover,
// the year and the accounts, then allocate, charge and print the tables as their values become
// final, ask for the late-season fill and the carryover file, and pause.
#include "storage/Program.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/RunDate.h"
#include "platform/Stop.h"
#include "records/Message.h"
#include "records/Read.h"
#include "storage/Allocation.h"
#include "storage/Dialogue.h"
#include "storage/Inputs.h"
#include "storage/Tables.h"

namespace storage {

namespace {

// Writes the message of a stop to the console, then ends the run on its problem (the message
// goes to standard error as the run ends).
[[noreturn]] void stopRun(platform::Console& console, records::Problem problem) {
    console.line(problem.message);
    console.flush();
    throw platform::stopOn(std::move(problem));
}

// Where the run's files are: the working directory, or texts in memory (a run on texts).
struct RunFolder {
    const std::map<std::string, std::string>* inputs = nullptr;  // in memory: the inputs by name
    std::map<std::string, std::string>* outputs = nullptr;       // and the outputs made
};
thread_local RunFolder folder;

platform::InputFile openInput(const std::string& name) {
    if (folder.inputs) {
        auto it = folder.inputs->find(name);
        if (it == folder.inputs->end()) throw Refusal{platform::missingFile(name)};
        return platform::InputFile::fromText(name, it->second);
    }
    try {
        return platform::InputFile::open(name);
    } catch (const platform::FileError& e) {  // missing, or not a file that can be read: which, said
        if (e.kind() == platform::FileError::Kind::Missing) throw Refusal{platform::missingFile(name)};
        throw Refusal{platform::unusableFile(e)};
    }
}

std::unique_ptr<platform::OutputFile> createOutput(const std::string& name) {
    if (folder.outputs) return platform::OutputFile::inMemory(name, (*folder.outputs)[name]);
    try {
        return platform::OutputFile::create(name);
    } catch (const platform::FileError& e) {
        if (e.kind() == platform::FileError::Kind::Exists) throw Refusal{platform::existingFile(name)};
        throw Refusal{platform::unusableFile(e)};
    }
}

std::string runDateText() {
    platform::Date d = platform::runDate();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year % 10000, d.month, d.day);
    return buf;
}

// What the run summary tells: the files read and written, the state.
struct Kept {
    std::optional<StoralInputs> inputs;
    Storal state;
    std::vector<std::string> written;
};

// The tables to STORAL.RPT, created with the run's files; CARRYOUT created when asked for.
class FileOutputs : public StoralOutputs {
public:
    FileOutputs(std::unique_ptr<platform::OutputFile> rpt, std::vector<std::string>& written)
        : rpt_(std::move(rpt)), written_(written) {
        written_.push_back("STORAL.RPT");
    }
    void report(std::string_view text) override { rpt_->write(text); }
    void flushReport() override { rpt_->flush(); }
    void carryout(std::string_view text) override {
        std::unique_ptr<platform::OutputFile> out = createOutput("CARRYOUT");
        written_.push_back("CARRYOUT");
        out->write(text);
        out->flush();
    }

private:
    std::unique_ptr<platform::OutputFile> rpt_;
    std::vector<std::string>& written_;
};

platform::Stop run(platform::Console& console, Kept& kept) {
    Storal& s = kept.state;
    s.runDate = runDateText();

    StoralInputs& in = kept.inputs.emplace(StoralInputs{openInput("STORAL.IND"), openInput("STORAL.CRY"),
                                                        openInput("STORAL.SPA"), openInput("STORAL.USE"),
                                                        openInput("STORAL.UNC")});
    if (!folder.outputs && platform::fileExists("CARRYOUT")) throw Refusal{platform::existingFile("CARRYOUT")};
    FileOutputs out(createOutput("STORAL.RPT"), kept.written);
    RefusalSink stops;  // the first problem ends the run
    return allocateYear(console, in, out, s, stops);
}

// At most eight lines on standard error, each beginning with "Storal:": the carryover read, a
// year that is not four digits, the Y/N answers taken as no that were not an upper-case N, the
// files written, and a pointer to the checker when any of these was met.
void summary(Kept& kept, const platform::Console& console) {
    std::vector<std::string> lines;
    bool told = false;  // something flowac-check says more of
    std::vector<std::string> asNo;
    for (const platform::Console::Answer& a : console.answers()) {
        std::string shown = "'";
        for (unsigned char c : a.text) shown += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
        shown += "'";
        if (a.line > 0 && a.question.find("FOUR DIGIT YEAR") != std::string::npos &&
            (kept.state.year < 1000 || kept.state.year > 9999)) {
            lines.push_back("the year " + std::to_string(kept.state.year) + " (answer line " + std::to_string(a.line) + ", " +
                            shown + ") is not a four-digit year: the tables are headed with it as it stands");
            told = true;
        }
        const char c = a.text.empty() ? '\0' : a.text[0];
        if (a.line == 0 || a.question.find("Y/N") == std::string::npos || a.question.find("FLOOD CONTROL") != std::string::npos)
            continue;  // a flood-control question takes only Y or N: it is asked again
        if (c == 'Y' || c == 'N' || (c == 'Q' && a.question.find("Y/N/Q") != std::string::npos)) continue;
        if (asNo.size() < 5) asNo.push_back("line " + std::to_string(a.line) + ", " + shown);
    }
    if (!asNo.empty()) {
        std::string list;
        for (std::size_t k = 0; k < asNo.size(); ++k) list += (k == 0 ? "" : k + 1 == asNo.size() ? " and " : ", ") + asNo[k];
        lines.push_back("answer " + list + (asNo.size() == 1 ? " was" : " were") + " taken as no: only an upper-case Y is yes");
        told = true;
    }
    const int users = kept.state.userCount();
    bool emptyRead = false;
    if (kept.inputs && users > 0) {
        platform::InputFile& cry = kept.inputs->cry;
        if (cry.lineNo() == 0 && cry.atEnd()) {
            lines.push_back("STORAL.CRY is empty: every user's carryover is 0");
            emptyRead = true;
        } else {
            const int read = std::min(cry.lineNo(), users);
            lines.push_back("carryover of " + std::to_string(read) + " of " + std::to_string(users) +
                            " users read from STORAL.CRY");
        }
    }
    std::string written;
    for (const std::string& n : kept.written) written += (written.empty() ? "" : " and ") + n;
    lines.push_back(written.empty() ? "no file written" : "wrote " + written);
    if (emptyRead && !told) lines.push_back("flowac-check --storal lists the empty file read");
    else if (told) lines.push_back("flowac-check --storal --answers FILE lists each of these, with its line");
    for (const std::string& l : lines) platform::toStandardError("Storal: " + l);
}

// The run; the problem it stopped on kept in `stopped` where given.
int runOn(platform::Console& console, std::optional<records::Problem>* stopped) {
    Kept kept;
    const auto body = [&] {
        try {
            try {
                return run(console, kept);
            } catch (const Refusal& r) {
                stopRun(console, r.problem);
            } catch (const records::ReadError& e) {
                stopRun(console, records::unreadableField(e));
            }
        } catch (const platform::Stop& stop) {
            if (stopped) *stopped = stop.problem;
            throw;
        }
    };
    return platform::runProgram(console, true, body, [&] { summary(kept, console); });
}

}  // namespace

platform::Stop allocateYear(platform::Console& console, StoralInputs& in, StoralOutputs& out, Storal& s,
                            records::ProblemSink& sink) {
    readUsers(in.spa, s, sink);
    if (readCarryover(in.cry, s, sink)) readUnc(in.unc, sink);  // a short STORAL.CRY leaves STORAL.UNC unread
    s.year = askYear(console);
    readAccounts(in.ind, s, sink);
    for (int r = 1; r <= merrivalLastFill; ++r) console.line(echoValue(s.accounts[r].accountSpace));

    computeYields(s);
    out.report(table1(s));
    sumSpace(s);
    out.report(table2(s));
    out.flushReport();

    if (hasNotFilled(s, merrivalRanch) && askFloodControl(console, merrivalRanch)) merrivalFloodControl(s);
    if (hasNotFilled(s, stonyGate) && askFloodControl(console, stonyGate)) stonyGateFloodControl(s);

    const FillTrace trace = allocateFill(s);
    out.fillAllocated(trace);
    console.write(fillTraceText(s, trace));
    sumTable3(s);
    out.report(table3(s));
    out.report(table3Continued(s));

    chargeEvaporation(s);
    netStorageAndLoss(s);
    out.report(table4(s));
    out.flushReport();

    readStorageUsed(in.use, s, sink);
    chargeUse(s);
    out.report(table5(s));
    out.report(table6Page(s));
    out.flushReport();
    askLateFill(console, s);
    out.report(table6Rest(s));
    out.flushReport();

    if (askCarryout(console)) out.carryout(carryout(s));
    return platform::Stop{0, true};
}

int runStoral(platform::Console& console) { return runOn(console, nullptr); }

StoralOnTexts runStoralOnTexts(const std::map<std::string, std::string>& inputs, std::string answers,
                               std::optional<platform::Date> runDate) {
    StoralOnTexts r;
    std::optional<platform::RunDateOverride> date;
    if (runDate) date.emplace(*runDate);
    platform::Console console(std::move(answers));
    platform::StandardErrorCapture standardError;
    folder = RunFolder{&inputs, &r.files};
    struct Reset {
        ~Reset() { folder = RunFolder{}; }
    } reset;
    r.status = runOn(console, &r.stop);
    r.console = console.shown();
    r.standardError = standardError.text();
    return r;
}

}  // namespace storage
