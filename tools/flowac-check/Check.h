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

// One problem, and the answers it matters for (empty: whatever the answers). A note (a warning
// problem marked so) is neither error nor warning: it says how the run will take something
// that is as it should be (an answer Y), and is not counted.
struct Finding {
    records::Problem problem;
    std::string when;
    bool note = false;
};

// The input files of a directory by name; nothing for a file that is not there or that the
// program refuses at start-up (a folder, FIFO or device, a file beyond the programs' size bound,
// one that cannot be opened or read), whose refusal is kept in `refused` in the program's words.
struct Files : std::map<std::string, std::optional<std::string>> {
    std::map<std::string, std::string> refused;  // by name: the program's message (" FLOWAC.HSR: is a folder, not a file")
};
Files readFiles(const std::string& dir, const std::vector<std::string>& names);

// One file as the program would read it: its bytes, or the program's refusal of it (neither: not there).
struct Input {
    std::optional<std::string> text;
    std::optional<std::string> refusal;
};
Input readInput(const std::string& path, const std::string& name);

extern const std::vector<std::string> flowInputs;    // FLOWAC.IND, FLOWAC.DPL, ...
extern const std::vector<std::string> storalInputs;  // STORAL.IND, STORAL.CRY, ...

std::vector<Finding> checkFlow(const Files& files, const Options& options);
std::vector<Finding> checkStoral(const Files& files, const Options& options);

// Sorted by file, line and column (errors before warnings on the same place), duplicates left out.
void sortFindings(std::vector<Finding>& findings);

// FILE:LINE:COLUMN: error|warning|note: message, one line each (a finding of no file: its
// severity and message); `prefix` goes before each file name.
std::string textReport(const std::vector<Finding>& findings, const std::string& prefix);
std::string jsonReport(const std::vector<Finding>& findings, const std::string& prefix);
std::string countsLine(const std::vector<Finding>& findings);  // the errors and warnings (notes not counted)

// Errors for the inputs that are missing or that the program refuses; each is then taken as empty.
void unusableInputs(Files& files, const std::vector<std::string>& names, std::vector<Finding>& out);
// Errors for the outputs of an earlier run still in the folder `dir` (the program refuses to
// start on them).
void outputsThere(const std::string& dir, const std::vector<std::string>& names, std::vector<Finding>& out);

// Helpers shared by the two checks.
records::Problem problemAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
Finding warningAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
Finding errorAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
Finding noteAt(const std::string& file, int line, std::string message, int first = 0, int last = 0);
// 2011-07-13 (2011194): a date key as a person reads it, with the key the files hold beside it.
std::string dated(int dateKey);
// An answer as typed, quoted ('y', ''), anything unprintable shown as '?'.
std::string shownAnswer(const std::string& text);
// A priority date CCYYMMDD as 1882-01-01.
std::string priorityDate(int date);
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
