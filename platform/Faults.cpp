// The fault build's system calls: each counted, the planned ones made to fail.
#ifdef FLOWAC_FAULTS
#include "platform/Faults.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <sys/stat.h>

#include "platform/SystemCalls.h"

namespace platform::faults {

namespace {

enum Call { Open, Read, Write, Lseek, Ftruncate, Fsync, Rename, Close, Alloc, Calls };
constexpr const char* callName[Calls] = {"open",  "read",   "write", "lseek", "ftruncate",
                                         "fsync", "rename", "close", "alloc"};
enum class Fault { None, Eio, Enospc, Eintr, Erofs, Short, Full, Stuck, Kill, Enomem };

struct Planned {
    Call call;
    long k;
    Fault fault;
    bool persists = false;  // K+: the k-th call and every later one of its kind
};

struct Plan {
    Planned faults[8];
    int planned = 0;
    long count[Calls] = {};
    int fired = 0;
    bool full = false;   // a FULL or STUCK write fired: the disk takes no more
    bool stuck = false;  // a STUCK write fired: no file can be cut back either
    std::string countsFile;
    int journal = -1;                   // --power-log: what the run changed on the disk
    std::string cwd;                    // relative names in the journal are made absolute with it
    std::map<int, std::string> paths;   // the descriptors opened through the seam, by name
} plan;

void writeCounts() {
    if (plan.countsFile.empty()) return;
    char text[256];
    const int n = std::snprintf(text, sizeof text,
                                "open %ld read %ld write %ld lseek %ld ftruncate %ld fsync %ld rename %ld close %ld "
                                "alloc %ld fired %d\n",
                                plan.count[Open], plan.count[Read], plan.count[Write], plan.count[Lseek],
                                plan.count[Ftruncate], plan.count[Fsync], plan.count[Rename], plan.count[Close],
                                plan.count[Alloc], plan.fired);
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
    if (end != k.c_str() && *end == '+') {
        p.persists = true;
        ++end;
    }
    if (end == k.c_str() || *end != '\0' || p.k < 1) badPlan(arg);
    if (fault == "EIO") p.fault = Fault::Eio;
    else if (fault == "ENOSPC") p.fault = Fault::Enospc;
    else if (fault == "EINTR") p.fault = Fault::Eintr;
    else if (fault == "EROFS" && p.call == Open) p.fault = Fault::Erofs;
    else if (fault == "SHORT" && p.call == Write) p.fault = Fault::Short;
    else if (fault == "FULL" && p.call == Write) p.fault = Fault::Full;
    else if (fault == "STUCK" && p.call == Write) p.fault = Fault::Stuck;
    else if (fault == "KILL" && p.call != Alloc) p.fault = Fault::Kill;
    else if (fault == "ENOMEM" && p.call == Alloc) p.fault = Fault::Enomem;
    else badPlan(arg);
}

// The fault of this call, if it is a planned one (counted either way).
Fault faultOf(Call c) {
    const long n = ++plan.count[c];
    for (int i = 0; i < plan.planned; ++i) {
        const Planned& p = plan.faults[i];
        if (p.call == c && (p.k == n || (p.persists && n > p.k))) {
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

// The journal: one line per change that succeeded, its fields separated by tabs, the bytes of a
// write after its line. Written with the calls themselves (not counted, never failed).
void journalBytes(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(plan.journal, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) std::abort();  // a journal cut short would make the test read a wrong disk
        p += w;
        n -= static_cast<size_t>(w);
    }
}

std::string absolute(const char* path) {
    if (path[0] == '/') return path;
    return plan.cwd + "/" + path;
}

void journal(const std::string& line) {
    if (plan.journal < 0) return;
    const std::string l = line + "\n";
    journalBytes(l.data(), l.size());
}

std::string pathOf(int fd) {
    auto it = plan.paths.find(fd);
    return it == plan.paths.end() ? "?" + std::to_string(fd) : it->second;
}

// A write of `n` bytes at the descriptor's position `at`, its bytes gathered from `v`.
void journalWrite(int fd, off_t at, const iovec* v, int count, size_t n) {
    if (plan.journal < 0 || n == 0) return;
    journal("write\t" + pathOf(fd) + "\t" + std::to_string(at) + "\t" + std::to_string(n));
    for (int i = 0; i < count && n > 0; ++i) {
        const size_t part = v[i].iov_len < n ? v[i].iov_len : n;
        journalBytes(v[i].iov_base, part);
        n -= part;
    }
}

off_t positionOf(int fd) { return plan.journal < 0 ? 0 : ::lseek(fd, 0, SEEK_CUR); }

void openJournal(const char* name) {
    plan.journal = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    char here[4096];
    if (plan.journal < 0 || ::getcwd(here, sizeof here) == nullptr) badPlan(name);
    plan.cwd = here;
}

}  // namespace

bool counting = false;  // allocations are counted (and failed) from the plan's taking on

void takeArguments(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fault=", 8) == 0)
            parsePlan(argv[i] + 8);
        else if (std::strncmp(argv[i], "--fault-counts=", 15) == 0)
            plan.countsFile = argv[i] + 15;
        else if (std::strncmp(argv[i], "--power-log=", 12) == 0)
            openJournal(argv[i] + 12);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    std::atexit(writeCounts);
    counting = true;
}

// An allocation of the run: counted, and failed (std::bad_alloc) when planned.
void* allocate(std::size_t n) {
    if (counting) {
        counting = false;  // the plan's own bookkeeping allocates nothing, but stays out of the count
        const bool fails = faultOf(Alloc) == Fault::Enomem;
        counting = true;
        if (fails) throw std::bad_alloc();
    }
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

Injected next(const char* call) {
    int c = 0;
    while (c < Calls && std::strcmp(call, callName[c]) != 0) ++c;
    if (c == Calls) std::abort();
    const Fault f = faultOf(static_cast<Call>(c));
    Injected i;
    i.kill = f == Fault::Kill;
    if (c == Write && plan.full) i.error = ENOSPC;
    else if (c == Ftruncate && plan.stuck) i.error = EIO;
    else if (c == Write && cutShort(f)) {
        i.half = true;
        i.error = plan.full ? ENOSPC : EIO;
    } else if (fails(f)) {
        failed<int>(f);
        i.error = errno;
    }
    return i;
}

void ended() { writeCounts(); }

// The seam's own bookkeeping (names, the journal) is no allocation of the run: not counted.
struct Uncounted {
    bool was = counting;
    Uncounted() { counting = false; }
    ~Uncounted() { counting = was; }
};

void after(const Injected& injected) {
    if (injected.kill) ::raise(SIGKILL);
}

}  // namespace platform::faults

namespace platform::sys {

using faults::Fault;

int open(const char* path, int flags, mode_t mode) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Open);
    if (faults::fails(f)) return faults::failed<int>(f);
    struct stat st;
    const bool created = (flags & O_CREAT) != 0 && ::lstat(path, &st) != 0;
    const int r = ::open(path, flags, mode);
    if (r >= 0) {
        faults::plan.paths[r] = faults::absolute(path);
        if (created) faults::journal("create\t" + faults::plan.paths[r]);
    }
    faults::killIf(f);
    return r;
}

ssize_t read(int fd, void* buf, size_t n) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Read);
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const ssize_t r = ::read(fd, buf, n);
    faults::killIf(f);
    return r;
}

ssize_t write(int fd, const void* buf, size_t n) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Write);
    if (faults::plan.full) return faults::failed<ssize_t>(Fault::Enospc);
    const off_t at = faults::positionOf(fd);
    const iovec whole{const_cast<void*>(buf), n};
    if (faults::cutShort(f)) {
        const ssize_t r = ::write(fd, buf, n > 1 ? n / 2 : n);
        if (r > 0) faults::journalWrite(fd, at, &whole, 1, static_cast<size_t>(r));
        return r;
    }
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const ssize_t r = ::write(fd, buf, n);
    if (r > 0) faults::journalWrite(fd, at, &whole, 1, static_cast<size_t>(r));
    faults::killIf(f);
    return r;
}

ssize_t writev(int fd, const iovec* v, int n) {
    const faults::Uncounted quiet;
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
        const off_t at = faults::positionOf(fd);
        const ssize_t r = ::writev(fd, half, m);
        if (r > 0) faults::journalWrite(fd, at, half, m, static_cast<size_t>(r));
        return r;
    }
    if (faults::fails(f)) return faults::failed<ssize_t>(f);
    const off_t at = faults::positionOf(fd);
    const ssize_t r = ::writev(fd, v, n);
    if (r > 0) faults::journalWrite(fd, at, v, n, static_cast<size_t>(r));
    faults::killIf(f);
    return r;
}

off_t lseek(int fd, off_t at, int whence) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Lseek);
    if (faults::fails(f)) return faults::failed<off_t>(f);
    const off_t r = ::lseek(fd, at, whence);
    faults::killIf(f);
    return r;
}

int ftruncate(int fd, off_t length) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Ftruncate);
    if (faults::plan.stuck) return faults::failed<int>(Fault::Eio);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::ftruncate(fd, length);
    if (r == 0) faults::journal("truncate\t" + faults::pathOf(fd) + "\t" + std::to_string(length));
    faults::killIf(f);
    return r;
}

int fsync(int fd) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Fsync);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::fsync(fd);
    struct stat st;
    if (r == 0) faults::journal((::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "syncdir\t" : "sync\t") + faults::pathOf(fd));
    faults::killIf(f);
    return r;
}

int mkdir(const char* path, mode_t mode) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Open);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::mkdir(path, mode);
    if (r == 0) faults::journal("mkdir\t" + faults::absolute(path));
    faults::killIf(f);
    return r;
}

int link(const char* from, const char* to) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Rename);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::link(from, to);
    if (r == 0) faults::journal("link\t" + faults::absolute(from) + "\t" + faults::absolute(to));
    faults::killIf(f);
    return r;
}

int unlink(const char* path) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Rename);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::unlink(path);
    if (r == 0) faults::journal("unlink\t" + faults::absolute(path));
    faults::killIf(f);
    return r;
}

int rename(const char* from, const char* to) {
    const faults::Uncounted quiet;
    const Fault f = faults::faultOf(faults::Rename);
    if (faults::fails(f)) return faults::failed<int>(f);
    const int r = ::rename(from, to);
    if (r == 0) faults::journal("rename\t" + faults::absolute(from) + "\t" + faults::absolute(to));
    faults::killIf(f);
    return r;
}

int close(int fd) {
    const faults::Uncounted quiet;
    // A failed close releases the descriptor all the same, as on Linux.
    const Fault f = faults::faultOf(faults::Close);
    const int r = ::close(fd);
    faults::plan.paths.erase(fd);
    if (faults::fails(f)) return faults::failed<int>(f);
    faults::killIf(f);
    return r;
}

}  // namespace platform::sys

// Every allocation of the fault build through the plan (operator new replaced for the whole
// program), so that a test can fail the k-th one: --fault=alloc:K:ENOMEM.
void* operator new(std::size_t n) { return platform::faults::allocate(n); }
void* operator new[](std::size_t n) { return platform::faults::allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
