// A fuzz input that stands for a whole working directory: sections "@@NAME" on a line of their
// own, each followed by the text of the file NAME ("@@answers" is the console input). Bytes
// before the first section are ignored; a name may appear once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace fuzz {

std::map<std::string, std::string> unbundle(const std::uint8_t* data, std::size_t size);

// A working directory of its own for the whole fuzzing process: made once, emptied and
// filled with `files` for each input; the process works in it from then on.
void enterWorkDir(const std::map<std::string, std::string>& files);
// Back to the folder the process started in (libFuzzer reads and writes its corpus there).
void leaveWorkDir();

}  // namespace fuzz
