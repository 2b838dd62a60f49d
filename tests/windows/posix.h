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

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }
// A new folder named by the pattern's last six characters (XXXXXX), drawn from the process
// number, the time and a count, so that no two test programs draw the same names.
inline char* mkdtemp(char* pattern) {
    const std::size_t n = std::strlen(pattern);
    static unsigned long long state = (static_cast<unsigned long long>(_getpid()) << 32) ^
                                      static_cast<unsigned long long>(std::time(nullptr)) ^ std::clock();
    for (int tries = 0; tries < 1000; ++tries) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        unsigned long long v = state >> 16;
        for (std::size_t i = n - 6; i < n; ++i, v /= 36) pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
        if (_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}
inline std::tm* localtime_r(const std::time_t* t, std::tm* tm) { return localtime_s(tm, t) == 0 ? tm : nullptr; }
inline int pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }

#endif
