// flowac-check: every problem of a working directory, found before a run. The errors are the
// stops of the programs' own readers, driver and engine, run in memory on the directory's files;
// the warnings are what a run accepts but is very likely a mistake. Nothing is written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Problems.h"

namespace check {

struct Options {
    std::string dir = ".";
    bool legacy = false;                 // the legacy build's limits
    bool storal = false;                 // the storage allocation's files
    std::optional<std::string> answers;  // the console lines as they would be piped in
    std::string answersFile = "answers";  // where they come from, for a stop on an answer
    double jump = 5;                     // day-to-day factor beyond which a value is a jump
};

// One problem, and the answers it matters for (empty: whatever the answers).
struct Finding {
    records::Problem problem;
    std::string when;
};

// The input files of a directory by name; nothing for a file that is not there.
using Files = std::map<std::string, std::optional<std::string>>;
Files readFiles(const std::string& dir, const std::vector<std::string>& names);

extern const std::vector<std::string> flowInputs;    // FLOWAC.IND, FLOWAC.DPL, ...
extern const std::vector<std::string> storalInputs;  // STORAL.IND, STORAL.CRY, ...

std::vector<Finding> checkFlow(const Files& files, const Options& options);
std::vector<Finding> checkStoral(const Files& files, const Options& options);

// Sorted by file, line and column (errors before warnings on the same place), duplicates left out.
void sortFindings(std::vector<Finding>& findings);

// FILE:LINE:COLUMN: error|warning: message, one line each; `prefix` goes before each file name.
std::string textReport(const std::vector<Finding>& findings, const std::string& prefix);
std::string jsonReport(const std::vector<Finding>& findings, const std::string& prefix);
std::string countsLine(const std::vector<Finding>& findings);

// While alive, the process works in `dir` (the programs look for their further output files
// in the current directory).
class InDirectory {
public:
    explicit InDirectory(const std::string& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string back_;
};
// Errors for the outputs of an earlier run still in the current directory.
void outputsThere(const std::vector<std::string>& names, std::vector<Finding>& out);

// Helpers shared by the two checks.
records::Problem problemAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
Finding warningAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
Finding errorAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
// The problem of an unreadable field, from the reader's exception.
Finding unreadable(const std::string& file, int line, int first, int last, const std::string& text,
                   const std::string& field);
// A problem a reader reported to the checker's sink, as a finding (an unreadable field in the
// checker's words, any other error as the run's stop message).
Finding fromProblem(const records::Problem& p);
// A file's lines without their line ends.
std::vector<std::string> splitLines(const std::string& text);
// A warning when the last line of a file has no line end.
std::optional<Finding> lastLineEnd(const std::string& file, const std::string& text);
std::string trim(const std::string& s);

}  // namespace check
