// The process a program runs in, on Windows: a standard stream it was started without (no
// console, a handle closed by the starting program) reads as empty and writes to nothing, as
// the null device does on Linux. Writing to a closed pipe is a failed write there, not a signal.
#ifdef _WIN32
#include <cstdio>
#include <io.h>
#include <windows.h>

#include "platform/Faults.h"
#include "platform/Stop.h"

namespace platform {

void startProgram(int& argc, char** argv) {
    std::FILE* const streams[] = {stdin, stdout, stderr};
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1 && ::_get_osfhandle(fd) != -2) continue;
        if (!std::freopen("NUL", fd == 0 ? "r" : "w", streams[fd])) ::_exit(2);
    }
    stopOnUncaughtOutOfMemory();
    faults::takeArguments(argc, argv);
}

}  // namespace platform
#endif
