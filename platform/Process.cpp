// The process a program runs in (POSIX): its standard descriptors and signals. Windows:
// Process_windows.cpp.
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/Stop.h"

namespace platform {

void startProgram(int& argc, char** argv) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // The lowest free descriptor is this one: the null device takes its place.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) ::_exit(2);
    }
    std::signal(SIGPIPE, SIG_IGN);
    stopOnUncaughtOutOfMemory();
    faults::takeArguments(argc, argv);
}

}  // namespace platform
#endif
