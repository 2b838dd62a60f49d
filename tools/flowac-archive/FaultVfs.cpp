// The fault build's SQLite: a VFS over the default one whose every open, read, write, truncate,
// sync, close and delete of a file goes through the fault seam's plan (platform/Faults.h), so
// that the fault sweep fails the archive's calls as it fails the programs' (toolfaults.py).
// Compiled into each tool that opens an archive, in the fault build only (CMakeLists.txt), and
// registered as the default VFS before main: nothing else of the archive knows of it.
#ifdef FLOWAC_FAULTS
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

#include "platform/Faults.h"

namespace {

sqlite3_vfs* real = nullptr;  // the default VFS it passes every call to
sqlite3_vfs vfs;

// A file of this VFS: the real VFS's file right after it.
struct File {
    sqlite3_file base;
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// The planned fault of a call of `kind`: an interrupted call goes on (SQLite's own calls make it
// again), any other error fails it with `code` (a full disk: SQLITE_FULL).
struct Planned {
    platform::faults::Injected i;
    explicit Planned(const char* kind) : i(platform::faults::next(kind)) {
        if (i.error == EINTR) i.error = 0;
    }
    ~Planned() { platform::faults::after(i); }
    bool fails() const { return i.error != 0; }
    int code(int ioerr) const { return i.error == ENOSPC ? SQLITE_FULL : ioerr; }
};

int close(sqlite3_file* f) {
    Planned p("close");
    const int rc = of(f)->inner()->pMethods->xClose(of(f)->inner());  // released either way
    return p.fails() ? SQLITE_IOERR_CLOSE : rc;
}
int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    Planned p("read");
    if (p.fails()) return SQLITE_IOERR_READ;
    return of(f)->inner()->pMethods->xRead(of(f)->inner(), buf, n, at);
}
int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    Planned p("write");
    if (p.i.half) of(f)->inner()->pMethods->xWrite(of(f)->inner(), buf, n > 1 ? n / 2 : n, at);
    if (p.fails()) return p.code(SQLITE_IOERR_WRITE);
    return of(f)->inner()->pMethods->xWrite(of(f)->inner(), buf, n, at);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) {
    Planned p("ftruncate");
    if (p.fails()) return SQLITE_IOERR_TRUNCATE;
    return of(f)->inner()->pMethods->xTruncate(of(f)->inner(), size);
}
int sync(sqlite3_file* f, int flags) {
    Planned p("fsync");
    if (p.fails()) return SQLITE_IOERR_FSYNC;
    return of(f)->inner()->pMethods->xSync(of(f)->inner(), flags);
}

// The rest as the real file has it.
#define PASS(method, ...) of(f)->inner()->pMethods->method(of(f)->inner(), ##__VA_ARGS__)
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return PASS(xFileSize, size); }
int lock(sqlite3_file* f, int level) { return PASS(xLock, level); }
int unlock(sqlite3_file* f, int level) { return PASS(xUnlock, level); }
int checkReservedLock(sqlite3_file* f, int* out) { return PASS(xCheckReservedLock, out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return PASS(xFileControl, op, arg); }
int sectorSize(sqlite3_file* f) { return PASS(xSectorSize); }
int deviceCharacteristics(sqlite3_file* f) { return PASS(xDeviceCharacteristics); }
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return PASS(xShmMap, page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return PASS(xShmLock, offset, n, flags); }
void shmBarrier(sqlite3_file* f) { PASS(xShmBarrier); }
int shmUnmap(sqlite3_file* f, int remove) { return PASS(xShmUnmap, remove); }
int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return PASS(xFetch, at, n, out); }
int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return PASS(xUnfetch, at, p); }
#undef PASS

sqlite3_io_methods methods = {3,         close,      read,     write,    truncate,     sync,
                              fileSize,  lock,       unlock,   checkReservedLock,      fileControl,
                              sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap,
                              fetch,     unfetch};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    f->pMethods = nullptr;
    Planned p("open");
    if (p.fails()) return SQLITE_CANTOPEN;
    const int rc = real->xOpen(real, name, of(f)->inner(), flags, outFlags);
    if (rc == SQLITE_OK && of(f)->inner()->pMethods != nullptr) f->pMethods = &methods;
    return rc;
}

int remove(sqlite3_vfs*, const char* name, int syncFolder) {
    Planned p("rename");  // a name taken away, as the seam counts an unlink
    if (p.fails()) return SQLITE_IOERR_DELETE;
    return real->xDelete(real, name, syncFolder);
}

const bool registered = [] {
    real = sqlite3_vfs_find(nullptr);
    if (real == nullptr) return false;
    vfs = *real;
    vfs.iVersion = real->iVersion < 3 ? real->iVersion : 3;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.zName = "flowac-faults";
    vfs.pNext = nullptr;
    vfs.xOpen = open;
    vfs.xDelete = remove;
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}();

}  // namespace
#endif
