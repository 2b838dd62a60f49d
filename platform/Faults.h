// The fault build (FLOWAC_FAULTS): a plan that makes the k-th call of one kind fail, and the
// count of every kind of call that the run made. A program of that build takes the plan from
// its arguments (--fault=CALL:K:FAULT, --fault-counts=FILE); every other build has none of it.
#pragma once

namespace platform::faults {

// Takes the fault build's arguments out of argv (argc shrinks); a bad plan ends the process
// with status 2. CALL is open (mkdir counts as one), read, write, lseek, ftruncate, fsync,
// rename (link and unlink count as one), close or alloc (an allocation: operator new, the
// fault ENOMEM throws std::bad_alloc); K counts from 1, and K+ makes the fault persist: the k-th call and every
// later one of that kind fail. FAULT is EIO, ENOSPC, EINTR, EROFS (a read-only folder: open
// only), SHORT (write only: half the bytes are written, the next call goes on), FULL (write
// only: half the bytes are written and every later write fails with ENOSPC, a disk that fills
// up), STUCK (write only: as FULL, and every later ftruncate fails with EIO, so that no file can
// be cut back) or KILL (SIGKILL right after the call). Several --fault arguments make several
// faults. The counts are written to FILE when the process ends: one line "open N read N write N
// lseek N ftruncate N fsync N rename N close N alloc N fired F".
// --power-log=FILE keeps a journal of every change the run made that reached the file system
// (tests/robustness/powerloss.py rebuilds from it the disk as a power loss at any point would
// leave it): one line per change, its fields separated by tabs, names made absolute:
//   create NAME | mkdir NAME | write NAME OFFSET LENGTH (the LENGTH bytes follow the line) |
//   truncate NAME LENGTH | sync NAME (fsync of a file) | syncdir NAME (of a folder) |
//   rename FROM TO | link FROM TO | unlink NAME
// Every other build takes nothing.
#ifdef FLOWAC_FAULTS
void takeArguments(int& argc, char** argv);

// For a layer that makes calls on files of its own (SQLite's, through
// tools/flowac-archive/FaultVfs.cpp): the planned fault of its next call of kind `call` (one of
// the names above), counted with the seam's calls. `error` is the errno value the call is to
// fail with (0: make the call); `half`: make it with half the bytes and fail it after (a write
// cut short, the disk full after it when `error` is ENOSPC); after the call, `after` ends the
// process when the plan says KILL.
struct Injected {
    int error = 0;
    bool half = false;
    bool kill = false;
};
Injected next(const char* call);
void after(const Injected& injected);
// The counts written now, for a process that ends without its exit handlers (_exit).
void ended();
#else
inline void takeArguments(int&, char**) {}
inline void ended() {}
#endif

}  // namespace platform::faults
