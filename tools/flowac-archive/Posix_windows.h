// The POSIX calls of the archive's code (and of the tools' parts that read runs back from an
// archive) that MinGW-w64 spells otherwise or lacks: gmtime_r (the C runtime's gmtime_s, as
// <time.h> gives it once asked), mkdir with a mode (Windows folders have none) and mkdtemp.
// Included first into those sources in the Windows build only.
#pragma once
#ifdef _WIN32

#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif
#include <cstring>
#include <ctime>
#include <direct.h>
#include <io.h>
#include <process.h>

inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }
// A new folder named by the pattern's last six characters (XXXXXX), drawn from the process
// number, the time and a count, so that no two programs draw the same names.
inline char* mkdtemp(char* pattern) {
    const std::size_t n = std::strlen(pattern);
    if (n < 6) return nullptr;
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

#endif
