#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// errno of the first failed write to standard output that was seen failing. A write through
// std::printf or std::cout that failed leaves only the stream's error flag; the reason is then
// that of the flush at the end, where the write fails again.
int failure = 0;

void keep(int e) {
    if (failure == 0) failure = e != 0 ? e : EIO;
}

}  // namespace

void writeStandardOutput(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) keep(errno);
}

int endStandardOutput(std::string_view tool, int status) {
    errno = 0;  // (std::cout writes through standard output's buffer: it has none to flush)
    if (std::fflush(stdout) != 0) keep(errno);
    if (std::ferror(stdout)) keep(0);
    if (failure == 0) return status;
    std::fprintf(stderr, "%.*s: standard output: cannot be written: %s\n", static_cast<int>(tool.size()), tool.data(),
                 std::strerror(failure));
    std::fflush(stderr);
    return status == 0 ? 1 : status;
}

}  // namespace tools
