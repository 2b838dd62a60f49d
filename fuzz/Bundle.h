// A fuzz input that stands for a whole working directory: sections "@@NAME" on a line of their
// own, each followed by the text of the file NAME ("@@answers" is the console input). Bytes
// before the first section are ignored; a name may appear once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Console.h"

namespace fuzz {

using Files = std::map<std::string, std::string>;

Files unbundle(const std::uint8_t* data, std::size_t size);

// A working directory of its own for the whole fuzzing process: made once, emptied and
// filled with `files` for each input; the process works in it from then on.
void enterWorkDir(const Files& files);
// Back to the folder the process started in (libFuzzer reads and writes its corpus there).
void leaveWorkDir();

// What a whole run left: its status, what the console showed and every file it wrote.
struct Outcome {
    int status = 0;
    std::string shown;
    Files written;
    bool operator==(const Outcome&) const = default;
};

// Runs `program` on a console fed from `files`' "answers" in a working directory of `files`
// (the run date fixed), and checks what any run must keep: status 0 or 1 (2 is an internal
// error), every input as it was, every file written ending on a whole line. A broken rule
// is a finding (the process traps).
Outcome runChecked(const Files& files, const std::function<int(platform::Console&)>& program);

// runChecked twice: the same input gives the same bytes.
Outcome runTwice(const Files& files, const std::function<int(platform::Console&)>& program);

}  // namespace fuzz
