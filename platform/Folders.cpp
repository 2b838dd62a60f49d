/*
 * Joins and splits path names and asks the system to test, make and flush folders. The joining and
 * splitting work on the text alone and never look at the disk. The rest has one body for Windows
 * and one for POSIX, and reports failure through its result, with errno giving the reason where a
 * folder is made or flushed.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/SystemCalls.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/Windows.h"
#endif

namespace platform {

std::string inFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    // A closing ':' counts as an end: "C:" with "a.txt" stays "C:a.txt", relative to that drive's
    // current folder, where a separator would name its root.
    const bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':');
    return folder.empty() || ends ? folder + name : folder + "\\" + name;
#else
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
#endif
}

std::string folderOf(const std::string& name) {
#ifdef _WIN32
    const std::size_t at = name.find_last_of("/\\:");
#else
    const std::size_t at = name.rfind('/');
#endif
    if (at == std::string::npos) return ".";
    // A separator at 0 is kept, so "/x" gives "/" and not an empty name; "out/x" gives "out".
    return at == 0 ? name.substr(0, 1) : name.substr(0, at);
}

#ifdef _WIN32

bool syncFolder(const std::string&) { return true; }

bool isFolder(const std::string& name) {
    const DWORD a = ::GetFileAttributesW(windows::wide(name).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeFolder(const std::string& name) { return windows::makeFolder(name); }

#else

bool isFolder(const std::string& name) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one.
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& name) { return sys::mkdir(name.c_str(), 0755) == 0; }

bool syncFolder(const std::string& folder) {
    int fd;
    do fd = sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    int r;
    do r = sys::fsync(fd);
    while (r != 0 && errno == EINTR);
    // Saved because close may overwrite errno before it is tested and handed on.
    const int error = errno;
    sys::close(fd);  // opened to be read: a failed close loses nothing
    if (r != 0 && error != EINVAL) {
        errno = error;
        return false;
    }
    return true;
}

#endif

}  // namespace platform
