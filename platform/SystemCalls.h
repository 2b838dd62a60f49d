// The system calls through which every file of a run is opened, read, written, ended and
// closed. In a normal build they are the calls themselves. A build with FLOWAC_FAULTS (the
// CMake option of that name, off by default) counts them and makes a chosen one fail, so that
// a test can try a fault at every call of a run (platform/Faults.h).
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::sys {

#ifndef FLOWAC_FAULTS
inline int open(const char* path, int flags, mode_t mode = 0) { return ::open(path, flags, mode); }
inline ssize_t read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
inline ssize_t write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
inline off_t lseek(int fd, off_t at, int whence) { return ::lseek(fd, at, whence); }
inline int ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
inline int close(int fd) { return ::close(fd); }
#else
int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, size_t n);
ssize_t write(int fd, const void* buf, size_t n);
off_t lseek(int fd, off_t at, int whence);
int ftruncate(int fd, off_t length);
int close(int fd);
#endif

}  // namespace platform::sys
