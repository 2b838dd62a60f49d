// The system calls through which every file of a run is opened, read, written, ended, flushed
// to the disk, renamed and closed. In a normal build they are the calls themselves. A build
// with FLOWAC_FAULTS (the CMake option of that name, off by default) counts them and makes a
// chosen one fail, so that a test can try a fault at every call of a run, and can keep a
// journal of what a run changed on the disk, for the power-loss test (platform/Faults.h).
#pragma once

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <sys/types.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/uio.h>
#endif

#ifdef _WIN32
#include <io.h>

#include "platform/Windows.h"
// Windows has no FIFO to wait on at an open, and the programs start no others that could
// inherit a descriptor.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#endif

namespace platform::sys {

#ifdef _WIN32  // opens and writes through the Windows API (platform/Windows.h), the rest as the C runtime has it
inline int open(const char* path, int flags, mode_t = 0) { return windows::open(path, flags); }
inline ssize_t read(int fd, void* buf, size_t n) { return ::read(fd, buf, static_cast<unsigned>(n)); }
inline ssize_t write(int fd, const void* buf, size_t n) { return windows::write(fd, buf, n); }
inline off_t lseek(int fd, off_t at, int whence) { return ::lseek(fd, at, whence); }
inline int ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
inline int fsync(int fd) { return ::_commit(fd); }
inline int rename(const char* from, const char* to) { return ::rename(from, to); }
inline int close(int fd) { return ::close(fd); }
#elif !defined(FLOWAC_FAULTS)
inline int open(const char* path, int flags, mode_t mode = 0) { return ::open(path, flags, mode); }
inline ssize_t read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
inline ssize_t write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
inline ssize_t writev(int fd, const iovec* v, int n) { return ::writev(fd, v, n); }
inline off_t lseek(int fd, off_t at, int whence) { return ::lseek(fd, at, whence); }
inline int ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
inline int fsync(int fd) { return ::fsync(fd); }  // a file, or a folder opened to be read
inline int rename(const char* from, const char* to) { return ::rename(from, to); }
inline int mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
inline int link(const char* from, const char* to) { return ::link(from, to); }
inline int unlink(const char* path) { return ::unlink(path); }
inline int close(int fd) { return ::close(fd); }
#else
int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, size_t n);
ssize_t write(int fd, const void* buf, size_t n);
ssize_t writev(int fd, const iovec* v, int n);  // counted as a write
off_t lseek(int fd, off_t at, int whence);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int rename(const char* from, const char* to);
int mkdir(const char* path, mode_t mode);  // counted as an open (a new name)
int link(const char* from, const char* to);  // counted as a rename (a name put in place)
int unlink(const char* path);                // counted as a rename (a name taken away)
int close(int fd);
#endif

// The system's words for errno: the Linux build's, and Windows' own (platform/Windows.h).
#ifdef _WIN32
inline const char* errorText(int error) { return windows::errorText(error); }
#else
inline const char* errorText(int error) { return std::strerror(error); }
#endif

}  // namespace platform::sys
