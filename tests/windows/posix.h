// The few POSIX calls the unit tests use for their scaffolding (temporary folders, the
// environment, a closed pipe), for the tests built for Windows. Each test program of the
// Windows build includes this first; the code under test never does.
#pragma once
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>

// mkdir with a mode and mkdtemp, as the archive's code has them.
#include "../../tools/flowac-archive/Posix_windows.h"

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
inline std::tm* localtime_r(const std::time_t* t, std::tm* tm) { return localtime_s(tm, t) == 0 ? tm : nullptr; }
inline int pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }

#endif
