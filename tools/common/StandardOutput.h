// What a tool writes to standard output, and whether it arrived: a full disk or a pipe whose
// reader has gone is a failure of the tool, said on standard error, never an end with the
// status of a run whose output was read.
#pragma once

#include <string_view>

namespace tools {

// Writes `text` to standard output as one piece (a whole report); the reason of a failed
// write is kept for endStandardOutput.
void writeStandardOutput(std::string_view text);

// The end of a tool that writes to standard output, through writeStandardOutput, std::printf or
// std::cout alike: flushes it, and where a write to it failed, here or before, says
// "TOOL: standard output: cannot be written: REASON" on standard error and returns 1 in place
// of a `status` of 0 (a status of 1 or 2 stays as it is); otherwise returns `status`.
int endStandardOutput(std::string_view tool, int status);

}  // namespace tools
