// The operator's console: lines, prompts that leave the cursor on their line, typed answers,
// and the pause. It never echoes an answer; end of input never hangs or loops.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Console {
public:
    Console(std::FILE* in = stdin, std::FILE* out = stdout) : in_(in), out_(out) {}

    void line(std::string_view text);    // the text and a line end
    void write(std::string_view text);   // the text as it stands (a record from a layout)
    void prompt(std::string_view text);  // the text, no line end; shown at once
    // One typed line without its line end; nothing at end of input.
    std::optional<std::string> readLine();
    // The first character of the answer ('\0' for an empty line or end of input).
    char answerChar();
    // " PRESS ENTER TO CONTINUE", then waits for one line (end of input counts as Enter).
    void pause();
    void flush() { std::fflush(out_); }

private:
    std::FILE* in_;
    std::FILE* out_;
    bool ended_ = false;
};

// A message of a stop also goes to standard error.
void toStandardError(std::string_view text);

}  // namespace platform
