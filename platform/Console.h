// The operator's console: lines, prompts that leave the cursor on their line, typed answers,
// and the pause. It never echoes an answer; end of input never hangs or loops.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Console {
public:
    Console(std::FILE* in = stdin, std::FILE* out = stdout) : in_(in), out_(out) {}
    // A console of text (a program's steps run in memory): the answers read from `answers`, what
    // it shows kept in shown(); no file or stream is touched.
    explicit Console(std::string answers) : in_(nullptr), out_(nullptr), text_(true), answers_(std::move(answers)) {}
    const std::string& shown() const { return shown_; }

    void line(std::string_view text);    // the text and a line end
    void write(std::string_view text);   // the text as it stands (a record from a layout)
    void prompt(std::string_view text);  // the text, no line end; shown at once
    // The longest answer line read.
    static constexpr std::size_t maxLine = 4096;
    // One typed line without its line end; nothing at end of input. A read error, and a line
    // longer than maxLine, are FileError(Other) naming the stream.
    std::optional<std::string> readLine();
    // The first character of the answer ('\0' for an empty line or end of input).
    char answerChar();
    // An answer read, with the question it answered (what a run summary or a checker says of it).
    struct Answer {
        int line = 0;          // its line of the answers (1-based); 0: the input had ended
        std::string text;      // the line as typed, its first 40 characters
        std::string question;  // what was shown since the answer before, blanks run together, its last 200 characters
    };
    // The answers read so far, the first 100 of them.
    const std::vector<Answer>& answers() const { return read_; }
    // " PRESS ENTER TO CONTINUE", then waits for one line (end of input counts as Enter).
    void pause();
    // Shows what was written. A write to the console that failed (a closed pipe) is
    // FileError(Other) naming the stream, here or at the next prompt or answer.
    void flush();

private:
    void put(std::string_view text);

    std::FILE* in_;
    std::FILE* out_;
    bool ended_ = false;
    int outError_ = 0;  // errno of a failed write, not yet reported
    bool text_ = false;
    std::string answers_;  // text mode: the answers, read from at_ on
    std::size_t at_ = 0;
    std::string shown_;  // text mode: what was shown
    std::string sinceAnswer_;  // the end of what was shown since the last answer
    std::vector<Answer> read_;  // the answers read, with their questions
    int lines_ = 0;  // answer lines read
    std::optional<std::string> answered(std::optional<std::string> line);  // kept in read_
    std::optional<std::string> readAnswer();
};

// A message of a stop also goes to standard error.
void toStandardError(std::string_view text);

// While one is alive, toStandardError of the same thread appends its lines here instead (a
// test keeps what a run says there).
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    const std::string& text() const { return text_; }

private:
    friend void toStandardError(std::string_view text);
    std::string text_;
    StandardErrorCapture* outer_;
};

}  // namespace platform
