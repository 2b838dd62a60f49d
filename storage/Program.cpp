// The storage-allocation run, step by step: open the files, read the users and their carryover,
// the year and the accounts, then allocate, charge and print the tables as their values become
// final, ask for the late-season fill and the carryover file, and pause.
#include "storage/Program.h"

#include <algorithm>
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

platform::InputFile openInput(const std::string& name) {
    try {
        return platform::InputFile::open(name);
    } catch (const platform::FileError& e) {  // missing, or not a file that can be read: which, said
        if (e.kind() == platform::FileError::Kind::Missing) throw Refusal{platform::missingFile(name)};
        throw Refusal{platform::unusableFile(e)};
    }
}

std::unique_ptr<platform::OutputFile> createOutput(const std::string& name) {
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
    if (platform::fileExists("CARRYOUT")) throw Refusal{platform::existingFile("CARRYOUT")};
    FileOutputs out(createOutput("STORAL.RPT"), kept.written);
    RefusalSink stops;  // the first problem ends the run
    return allocateYear(console, in, out, s, stops);
}

// At most six lines on standard error, each beginning with "Storal:": the carryover read, the
// files written, and a pointer to the checker when STORAL.CRY was empty.
void summary(Kept& kept) {
    std::vector<std::string> lines;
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
    if (emptyRead) lines.push_back("flowac-check --storal lists the empty file read");
    for (const std::string& l : lines) platform::toStandardError("Storal: " + l);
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

int runStoral(platform::Console& console) {
    Kept kept;
    const auto body = [&] {
        try {
            return run(console, kept);
        } catch (const Refusal& r) {
            stopRun(console, r.problem);
        } catch (const records::ReadError& e) {
            stopRun(console, records::unreadableField(e));
        }
    };
    return platform::runProgram(console, true, body, [&] { summary(kept); });
}

}  // namespace storage
