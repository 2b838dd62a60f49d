// Files on Windows: opened with the Windows API, wide names, used as C runtime descriptors.
#ifdef _WIN32
#include "platform/Windows.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/LineEnds.h"

namespace platform {

// Inserts a '\r' before each bare '\n' from `from` on; what lies before `from` is copied as it is.
// A '\n' that already follows '\r' is left alone, so a second pass changes nothing: "a\nb\r\n"
// becomes "a\r\nb\r\n".
void toCrLf(std::string& text, std::size_t from) {
    std::size_t at = text.find('\n', from);
    if (at == std::string::npos) return;
    std::string out(text, 0, at);
    // Room for one added '\r' per 16 characters of the rest, plus 16; text with shorter lines only
    // makes the string grow again.
    out.reserve(text.size() + (text.size() - at) / 16 + 16);
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // Looks back into `text`, not `out`, so a '\r' just before `from` still counts as the
        // first half of a pair.
        if (c == '\n' && (at == 0 || text[at - 1] != '\r')) out.push_back('\r');
        out.push_back(c);
    }
    text.swap(out);
}

namespace windows {

std::wstring wide(std::string_view utf8) {
    // The conversion call treats a length of 0 as an error, so empty text has to be answered here.
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {  // not UTF-8: the bytes as the system's code page has them
        std::wstring w(utf8.size(), L'\0');
        const int m = ::MultiByteToWideChar(CP_ACP, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(),
                                            static_cast<int>(w.size()));
        w.resize(m > 0 ? static_cast<std::size_t>(m) : 0);
        return w;
    }
    // The first call only counted the UTF-16 units and this buffer takes exactly that many. The
    // length was passed explicitly, so `n` holds no terminating null: the two bytes C3 BC give n =
    // 1.
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string utf8(std::wstring_view w) {
    if (w.empty()) return {};
    // Counts first and fills afterwards, as wide() does. The last two arguments must be null for
    // CP_UTF8, or the call fails; a failed count ends in an empty string.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The errno nearest to a Windows error; EBUSY stands for a file another program holds.
int errnoOf(unsigned long e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    // Creating a file reports the first of these, creating a folder or moving to a taken name the
    // second; callers see EEXIST for both.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    // Codes not listed end here, such as the one for a move to another volume.
    default:
        return EIO;
    }
}

namespace {

// A descriptor of the C runtime for `h`; -1 with errno set when `h` is none (the open failed).
int descriptor(HANDLE h, int flags) {
    if (h == INVALID_HANDLE_VALUE) {
        errno = errnoOf(::GetLastError());
        return -1;
    }
    // From here the descriptor owns the handle, and closing the descriptor closes both. _O_BINARY
    // keeps the runtime from translating line ends, so the bytes read are those on the disk.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        // No descriptor took the handle over, so it was closed here to avoid a leak; errno is set
        // after that call so that it is what the caller finds.
        errno = EMFILE;
    }
    return fd;
}

bool isFolder(const std::wstring& name) {
    const DWORD a = ::GetFileAttributesW(name.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit included, so without the first test
    // a missing name would pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int openExisting(const std::string& name) {
    const std::wstring w = wide(name);
    // FILE_SHARE_WRITE: an output of this run is read back while its own handle still writes
    // it (the listing of the results file); a file another program holds exclusively is
    // still refused.
    HANDLE h = ::CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();  // before isFolder, which sets its own
        // Opening a folder this way is refused with ERROR_ACCESS_DENIED, the same code as for a
        // file without permission; the attributes tell EISDIR from EACCES.
        errno = e == ERROR_ACCESS_DENIED && isFolder(w) ? EISDIR : errnoOf(e);
        return -1;
    }
    return descriptor(h, _O_RDONLY);
}

int createNew(const std::string& name) {
    const std::wstring w = wide(name);
    // CREATE_NEW checks the name and makes the file in one step, so of several runs racing for a
    // name one succeeds and the others get EEXIST. While the handle is open, others may read the
    // file but not open it for writing.
    HANDLE h = ::CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();  // a folder of that name is there: EEXIST
        errno = e == ERROR_ACCESS_DENIED && isFolder(w) ? EEXIST : errnoOf(e);
        return -1;
    }
    return descriptor(h, 0);
}

// Only O_CREAT is looked at. With it an existing file is refused with EEXIST, whether or not
// O_EXCL is given.
int open(const char* path, int flags) { return (flags & O_CREAT) ? createNew(path) : openExisting(path); }

long long write(int fd, const void* data, std::size_t n) {
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    DWORD done = 0;
    // WriteFile takes a 32-bit count, so one call asks for at most 1 GiB (1073741824 bytes). The
    // result can therefore be less than `n`, and the caller has to go on from there.
    const DWORD ask = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (!::WriteFile(h, data, ask, &done, nullptr)) {
        const DWORD e = ::GetLastError();
        errno = errnoOf(e);
        return -1;
    }
    return done;
}

long long sizeOf(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!::GetFileAttributesExW(wide(name).c_str(), GetFileExInfoStandard, &a)) return -1;
    // A folder or a reparse point, such as a symbolic link, has no content size of its own here;
    // it counts as 1, so it never looks empty (0) or missing (-1).
    if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
    // The size comes in two 32-bit halves; the high one is widened before the shift, or its bits
    // would be lost. High 1 and low 5 give 4294967301.
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

bool writeNewFile(const std::string& name, std::string_view text) {
    // Share mode 0: nobody else can open the file until it is closed below. An existing name is
    // refused and its content stays untouched.
    HANDLE h = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errnoOf(::GetLastError());
        return false;
    }
    std::string lines(text);
    toCrLf(lines, 0);
    std::size_t done = 0;
    bool ok = true;
    // Goes on after a partial write from where it stopped, in pieces of at most 1 GiB. Empty text
    // skips the loop and leaves an empty file.
    while (ok && done < lines.size()) {
        DWORD n = 0;
        const DWORD ask = lines.size() - done > (1u << 30) ? (1u << 30) : static_cast<DWORD>(lines.size() - done);
        ok = ::WriteFile(h, lines.data() + done, ask, &n, nullptr) != 0;
        done += n;
    }
    // Success is reported only once the data has been flushed to the disk, not merely handed to
    // the system's cache.
    ok = ok && ::FlushFileBuffers(h) != 0;
    // Taken before CloseHandle, which can replace the last error.
    const DWORD e = ok ? 0 : ::GetLastError();
    ::CloseHandle(h);
    if (!ok) errno = errnoOf(e);
    return ok;
}

bool moveToNewName(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING a taken target name makes the move fail with EEXIST.
    // Write-through makes the call return only after the move has reached the disk.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    errno = errnoOf(::GetLastError());
    return false;
}

bool moveOver(const std::string& from, const std::string& to) {
    // Differs from moveToNewName in one flag: an existing file at `to` is replaced.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = errnoOf(::GetLastError());
    return false;
}

bool exists(const std::string& name) {
    // True for a folder as well as for a file.
    return ::GetFileAttributesW(wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolder(const std::string& name) {
    // Makes the last part of the path only: a missing parent gives ENOENT, a name already taken
    // EEXIST.
    if (::CreateDirectoryW(wide(name).c_str(), nullptr)) return true;
    errno = errnoOf(::GetLastError());
    return false;
}

const char* errorText(int error) {
    switch (error) {
    case ENOENT: return "No such file or directory";
    case EEXIST: return "File exists";
    case EACCES: return "Permission denied";
    case EROFS: return "Read-only file system";
    case ENOSPC: return "No space left on device";
    // errnoOf gives EBUSY for sharing and lock violations, hence this wording in place of the
    // usual text for EBUSY.
    case EBUSY: return "In use by another program";
    case EISDIR: return "Is a directory";
    case EIO: return "Input/output error";
    case ENOMEM: return "Cannot allocate memory";
    case EMFILE: return "Too many open files";
    case EINVAL: return "Invalid argument";
    case EBADF: return "Bad file descriptor";
    default: return std::strerror(error);
    }
}

}  // namespace windows
}  // namespace platform
#endif
