// The archive's files on Windows (see RunFiles.h): wide names through platform/Windows.h, a
// file read through a link as the programs open it (CreateFileW follows it) and, where links
// are not followed, any reparse point (a link or a junction) refused; a FIFO, pipe or device
// (CON, NUL, COM1 by a run's file name) refused by its handle's type before anything is read
// from it; new files flushed with FlushFileBuffers; a name taken only while it is free
// (MoveFileExW without MOVEFILE_REPLACE_EXISTING). Windows flushes a folder's entries with the
// moves that change them (MOVEFILE_WRITE_THROUGH), so no folder is flushed on its own here.
#ifdef _WIN32
#include "RunFiles.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <io.h>
#include <process.h>
#include <windows.h>

#include "Archive.h"
#include "platform/Windows.h"

namespace archive {

namespace fs = std::filesystem;
namespace win = platform::windows;

namespace {

std::string why(int error) { return win::errorText(error); }

using win::errnoOf;

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

// Six characters for a new name, from the process number, the time and a count, so that no two
// programs draw the same names.
std::string drawn() {
    static unsigned long long state = (static_cast<unsigned long long>(::_getpid()) << 32) ^
                                      static_cast<unsigned long long>(std::time(nullptr)) ^
                                      static_cast<unsigned long long>(::GetTickCount64());
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned long long v = state >> 16;
    std::string out(6, 'a');
    for (char& c : out) {
        c = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
        v /= 36;
    }
    return out;
}

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

}  // namespace

std::string readRegularFile(const std::string& path, bool followLink) {
    const std::wstring w = win::wide(path);
    // What the name is, before it is opened.
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw ArchiveError(path + ": error: cannot be read: " + why(errnoOf(::GetLastError())));
    if (!followLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw ArchiveError(path + ": error: a link; only regular files inside the folder are kept");
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !followLink))
        throw ArchiveError(path + ": error: not a regular file (a folder, FIFO or device); a run folder holds files only");
    // Without FILE_FLAG_OPEN_REPARSE_POINT a link is followed; with it (links not followed) the
    // file opened is the one looked at, or a link that took its name since, refused below.
    Handle file{::CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                                  (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                              nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        const DWORD now = ::GetFileAttributesW(w.c_str());  // a link to a folder: refused as a folder
        if (e == ERROR_ACCESS_DENIED && now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY))
            throw ArchiveError(path + ": error: not a regular file (a folder, FIFO or device); a run folder holds files only");
        throw ArchiveError(path + ": error: cannot be read: " + why(errnoOf(e)));
    }
    // A pipe or device (a run's file named CON or NUL leads to one) is never read from.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ArchiveError(path + ": error: not a regular file; a run folder holds files only");
    if (!followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw ArchiveError(path + ": error: a link; only regular files inside the folder are kept");
    const long long size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxFileBytes)
        throw ArchiveError(path + ": error: " + std::to_string(size) + " bytes, above the " +
                           std::to_string(maxFileBytes >> 20) + " MiB that the archive keeps of one file");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    for (;;) {
        char extra;
        char* into = got < bytes.size() ? bytes.data() + got : &extra;
        const std::size_t room = got < bytes.size() ? bytes.size() - got : 1;
        DWORD n = 0;
        const DWORD ask = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
        if (!::ReadFile(file.h, into, ask, &n, nullptr))
            throw ArchiveError(path + ": error: cannot be read: " + why(errnoOf(::GetLastError())));
        if (n == 0) break;
        if (got >= bytes.size()) throw ArchiveError(path + ": error: cannot be read whole (it grew while it was read)");
        got += n;
    }
    if (got != bytes.size()) throw ArchiveError(path + ": error: cannot be read whole (it shrank while it was read)");
    return bytes;
}

bool nameTaken(const std::string& path) {
    if (::GetFileAttributesW(win::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return errnoOf(::GetLastError()) != ENOENT;
}

Found whatIs(const std::string& path) {
    const std::wstring w = win::wide(path);
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return errnoOf(::GetLastError()) == ENOENT ? Found::nothing : Found::unknown;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Found::other : Found::file;
    // A link: what it leads to, its handle's (opening it opens nothing else).
    Handle file{::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return errnoOf(::GetLastError()) == ENOENT ? Found::nothing : Found::unknown;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.h, &info)) return Found::unknown;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || ::GetFileType(file.h) != FILE_TYPE_DISK ? Found::other
                                                                                                        : Found::file;
}

bool isLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win::wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

NewFolder::NewFolder(std::string dir) : dir_(withoutTrailingSlashes(std::move(dir))) {
    if (nameTaken(dir_)) throw ArchiveError(dir_ + ": error: exists already; name a new folder");
    for (int tries = 0;; ++tries) {
        const std::string name = dir_ + ".new-" + drawn();
        if (win::makeFolder(name)) {
            temp_ = name;
            return;
        }
        if (errno != EEXIST || tries >= 1000) throw ArchiveError(dir_ + ": error: cannot be created: " + why(errno));
    }
}

NewFolder::~NewFolder() {
    if (done_) return;
    std::error_code ec;
    fs::remove_all(fs::path(win::wide(temp_)), ec);  // the folder this made, with what was written into it
}

void NewFolder::write(const std::string& name, std::string_view bytes) {
    const std::string shown = dir_ + "/" + name;
    auto fail = [&](const std::string& what, int error) {
        throw ArchiveError(shown + ": error: " + what + ": " + why(error) + "; nothing was written to " + dir_);
    };
    // Its subfolders, each made here (the folder beside is this process's own).
    std::string at = temp_;
    for (std::size_t from = 0, slash; (slash = name.find('/', from)) != std::string::npos; from = slash + 1) {
        at += "\\" + name.substr(from, slash - from);
        const DWORD a = ::GetFileAttributesW(win::wide(at).c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (!win::makeFolder(at)) fail("its folder cannot be created", errno);
    }
    std::string path = temp_ + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    // The bytes as they are: a run's files are kept byte for byte, their line ends too.
    Handle file{::CreateFileW(win::wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) fail("cannot be created", errnoOf(::GetLastError()));
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD n = 0;
        const std::size_t left = bytes.size() - done;
        const DWORD ask = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!::WriteFile(file.h, bytes.data() + done, ask, &n, nullptr)) fail("cannot be written", errnoOf(::GetLastError()));
        if (n == 0) fail("cannot be written", EIO);
        done += n;
    }
    if (!::FlushFileBuffers(file.h)) fail("cannot be flushed to the disk", errnoOf(::GetLastError()));
    const HANDLE h = file.h;
    file.h = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(h)) fail("cannot be closed", errnoOf(::GetLastError()));
}

void NewFolder::commit() {
    if (!win::moveToNewName(temp_, dir_)) {
        const int error = errno;
        if (error == EEXIST || nameTaken(dir_))
            throw ArchiveError(dir_ + ": error: exists already (made while this was written); name a new folder");
        throw ArchiveError(dir_ + ": error: cannot be put in place: " + why(error));
    }
    done_ = true;
}

std::string newFileBeside(const std::string& path) {
    for (int tries = 0;; ++tries) {
        const std::string name = path + ".new-" + drawn();
        const HANDLE h = ::CreateFileW(win::wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return name;
        }
        const int error = errnoOf(::GetLastError());
        if (error != EEXIST || tries >= 1000) throw ArchiveError(path + ": error: cannot be created: " + why(error));
    }
}

void syncFile(const std::string& path) {
    // FlushFileBuffers needs a handle that may write.
    Handle file{::CreateFileW(win::wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE)
        throw ArchiveError(path + ": error: cannot be opened to be flushed to the disk: " + why(errnoOf(::GetLastError())));
    if (!::FlushFileBuffers(file.h))
        throw ArchiveError(path + ": error: cannot be flushed to the disk: " + why(errnoOf(::GetLastError())));
}

bool placeIfFree(const std::string& temp, const std::string& path) {
    if (win::moveToNewName(temp, path)) return true;
    if (errno == EEXIST) return false;
    const int error = errno;
    // Some systems say "access denied" for a name a folder has: taken all the same.
    if (nameTaken(path) && ::GetFileAttributesW(win::wide(temp).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    throw ArchiveError(path + ": error: cannot be put in place: " + why(error));
}

void removeMadeArchive(const std::string& path) {
    for (const char* end : {"", "-wal", "-shm", "-journal"}) ::DeleteFileW(win::wide(path + end).c_str());
}

}  // namespace archive

#endif
