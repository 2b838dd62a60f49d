// The fault build's system calls: each counted, the planned ones made to fail.
#ifdef FLOWAC_FAULTS
#include "platform/Faults.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/SystemCalls.h"

namespace platform::faults {

namespace {

enum Call { Open, Read, Write, Lseek, Ftruncate, Close, Calls };
constexpr const char* callName[Calls] = {"open", "read", "write", "lseek", "ftruncate", "close"};
enum class Fault { None, Eio, Enospc, Eintr, Erofs, Short, Full, Stuck, Kill };

struct Planned {
    Call call;
    long k;
    Fault fault;
};

struct Plan {
    Planned faults[8];
    int planned = 0;
    long count[Calls] = {};
    int fired = 0;
    bool full = false;   // a FULL or STUCK write fired: the disk takes no more
    bool stuck = false;  // a STUCK write fired: no file can be cut back either
    std::string countsFile;
} plan;

void writeCounts() {
    if (plan.countsFile.empty()) return;
    char text[256];
    const int n = std::snprintf(text, sizeof text, "open %ld read %ld write %ld lseek %ld ftruncate %ld close %ld fired %d\n",
                                plan.count[Open], plan.count[Read], plan.count[Write], plan.count[Lseek],
                                plan.count[Ftruncate], plan.count[Close], plan.fired);
    const int fd = ::open(plan.countsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);  // not counted
    if (fd < 0) return;
    if (::write(fd, text, static_cast<size_t>(n)) < 0) { /* the test sees no counts */ }
    ::close(fd);
}

[[noreturn]] void badPlan(const char* arg) {
    std::fprintf(stderr, "bad fault plan: %s\n", arg);
    std::exit(2);
}

void parsePlan(const char* arg) {
    const std::string s(arg);
    const auto a = s.find(':'), b = s.rfind(':');
    if (a == std::string::npos || a == b || plan.planned == 8) badPlan(arg);
    const std::string call = s.substr(0, a), k = s.substr(a + 1, b - a - 1), fault = s.substr(b + 1);
    int c = 0;
    while (c < Calls && call != callName[c]) ++c;
    if (c == Calls) badPlan(arg);
    Planned& p = plan.faults[plan.planned++];
    p.call = static_cast<Call>(c);
    char* end = nullptr;
    p.k = std::strtol(k.c_str(), &end, 10);
    if (end == k.c_str() || *end != '\0' || p.k < 1) badPlan(arg);
    if (fault == "EIO") p.fault = Fault::Eio;
    else if (fault == "ENOSPC") p.fault = Fault::Enospc;
    else if (fault == "EINTR") p.fault = Fault::Eintr;
    else if (fault == "EROFS" && p.call == Open) p.fault = Fault::Erofs;
    else if (fault == "SHORT" && p.call == Write) p.fault = Fault::Short;
    else if (fault == "FULL" && p.call == Write) p.fault = Fault::Full;
    else if (fault == "STUCK" && p.call == Write) p.fault = Fault::Stuck;
    else if (fault == "KILL") p.fault = Fault::Kill;
    else badPlan(arg);
}

// The fault of this call, if it is a planned one (counted either way).
Fault faultOf(Call c) {
    const long n = ++plan.count[c];
    for (int i = 0; i < plan.planned; ++i) {
        if (plan.faults[i].call == c && plan.faults[i].k == n) {
            ++plan.fired;
            return plan.faults[i].fault;
        }
    }
    return Fault::None;
}

// A failed call: -1 with errno set.
template <class T>
T failed(Fault f) {
    errno = f == Fault::Enospc ? ENOSPC : f == Fault::Eintr ? EINTR : f == Fault::Erofs ? EROFS : EIO;
    return static_cast<T>(-1);
}

bool fails(Fault f) { return f != Fault::None && f != Fault::Kill; }

// Whether a write is cut short (SHORT, FULL, STUCK); after FULL or STUCK the disk takes no more.
bool cutShort(Fault f) {
    if (f != Fault::Short && f != Fault::Full && f != Fault::Stuck) return false;
    plan.full = f != Fault::Short;
    plan.stuck = f == Fault::Stuck;
    return true;
}

void killIf(Fault f) {
    if (f == Fault::Kill) ::raise(SIGKILL);
}

}  // namespace

void takeArguments(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fault=", 8) == 0)
            parsePlan(argv[i] + 8);
        else if (std::strncmp(argv[i], "--fault-counts=", 15) == 0)
            plan.countsFile = argv[i] + 15;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    std::atexit(writeCounts);
}

}  // namespace platform::faults

namespace platform::sys {

using faults::Fault;

int open(const char* path, int flags, mode_t mode) {
    const Fault f = faults::faultOf(faults::Open);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::open(path, flags, mode);
    faults::killIf(f);
    return r;
}

ssize_t read(int fd, void* buf, size_t n) {
    const Fault f = faults::faultOf(faults::Read);
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const ssize_t r = ::read(fd, buf, n);
    faults::killIf(f);
    return r;
}

ssize_t write(int fd, const void* buf, size_t n) {
    const Fault f = faults::faultOf(faults::Write);
    if (faults::plan.full) return faults::failed<ssize_t>(Fault::Enospc);
    if (faults::cutShort(f)) return ::write(fd, buf, n > 1 ? n / 2 : n);
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const ssize_t r = ::write(fd, buf, n);
    faults::killIf(f);
    return r;
}

ssize_t writev(int fd, const iovec* v, int n) {
    const Fault f = faults::faultOf(faults::Write);
    if (faults::plan.full) return faults::failed<ssize_t>(Fault::Enospc);
    if (faults::cutShort(f)) {  // half of what was asked, as write: the pieces up to it, the last one cut
        size_t total = 0;
        for (int i = 0; i < n; ++i) total += v[i].iov_len;
        size_t left = total > 1 ? total / 2 : total;
        iovec half[8];
        int m = 0;
        for (int i = 0; i < n && i < 8 && left > 0; ++i) {
            half[m] = v[i];
            if (half[m].iov_len > left) half[m].iov_len = left;
            left -= half[m++].iov_len;
        }
        return ::writev(fd, half, m);
    }
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const ssize_t r = ::writev(fd, v, n);
    faults::killIf(f);
    return r;
}

off_t lseek(int fd, off_t at, int whence) {
    const Fault f = faults::faultOf(faults::Lseek);
    if (faults::fails(f)) return faults::failed<off_t>(f);
    const off_t r = ::lseek(fd, at, whence);
    faults::killIf(f);
    return r;
}

int ftruncate(int fd, off_t length) {
    const Fault f = faults::faultOf(faults::Ftruncate);
    if (faults::plan.stuck) return faults::failed<int>(Fault::Eio);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::ftruncate(fd, length);
    faults::killIf(f);
    return r;
}

int close(int fd) {
    // A failed close releases the descriptor all the same, as on Linux.
    const Fault f = faults::faultOf(faults::Close);
    const int r = ::close(fd);
    if (faults::fails(f)) return faults::failed<int>(f);
    faults::killIf(f);
    return r;
}

}  // namespace platform::sys
#endif
