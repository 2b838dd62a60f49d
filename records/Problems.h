// What a reader finds wrong with a file, handed to a sink instead of acted on where it is found.
// The programs' sink ends the run with the program's own message (it does not return); a
// collecting sink keeps every problem and lets the reader go on, so that a checker can list all
// the problems of a working directory at once. Knows nothing of what the files hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace records {

struct Problem {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;         // the file that holds the fault
    int line = 0;             // 1-based; 0 for the file as a whole
    int firstColumn = 0;      // the columns of the field; 0 for the line as a whole
    int lastColumn = 0;
    std::string found;        // the text or value found, where there is one
    std::string expected;     // what was expected (a range, a layout field, a date)
    std::string message;      // the program's own message, as a run would stop with it
    bool pause = false;       // a run that stops on it waits for Enter first
};

class ProblemSink {
public:
    virtual ~ProblemSink() = default;
    // A fault the run stops on. The programs' sink does not return; a collecting sink returns,
    // and the reader then goes on as far as the file allows.
    virtual void error(Problem problem) = 0;
    // Something the run accepts but that is very likely a mistake (the programs ignore these).
    virtual void warning(Problem problem) { (void)problem; }
};

// Keeps every problem in the order it was reported.
class CollectingSink : public ProblemSink {
public:
    void error(Problem problem) override {
        problem.severity = Problem::Severity::Error;
        problems_.push_back(std::move(problem));
    }
    void warning(Problem problem) override {
        problem.severity = Problem::Severity::Warning;
        problems_.push_back(std::move(problem));
    }
    const std::vector<Problem>& problems() const { return problems_; }
    int errorCount() const {
        int n = 0;
        for (const Problem& p : problems_) n += p.severity == Problem::Severity::Error;
        return n;
    }

private:
    std::vector<Problem> problems_;
};

}  // namespace records
