#include "PlaceFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/SystemCalls.h"
#ifdef _WIN32
#include "platform/Windows.h"
#endif

namespace tools {

namespace {

using platform::FileError;

// -1 when there is no file of that name, else its size.
long long sizeOf(const std::string& name) {
#ifdef _WIN32
    return platform::windows::sizeOf(name);
#else
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 1;  // a folder or link is never replaced
    return static_cast<long long>(st.st_size);
#endif
}

std::string besideName(const std::string& name) { return name + ".new-" + std::to_string(::getpid()); }

}  // namespace

std::vector<std::string> placeFiles(const std::vector<PlacedFile>& files, bool replaceEmpty) {
    std::vector<std::string> replaced;
    for (const PlacedFile& f : files) {
        const long long size = sizeOf(f.name);
        if (size > 0 || (size == 0 && !replaceEmpty))
            throw FileError(FileError::Kind::Exists, f.name,
                            f.name + ": exists already" +
                                (size > 0 && replaceEmpty ? " and holds records" : std::string()) +
                                "; it was left untouched and nothing was written");
        if (size == 0) replaced.push_back(f.name);
    }
    std::vector<std::string> beside;
    auto fail = [&](const std::string& name, const std::string& what) {
        const int error = errno;  // before the removals below can set it
        for (const std::string& b : beside) std::remove(b.c_str());
#ifdef _WIN32
        const char* why = platform::windows::errorText(error);
#else
        const char* why = std::strerror(error);
#endif
        throw FileError(FileError::Kind::Other, name, name + ": " + what + ": " + why +
                                                          "; nothing was written");
    };
    for (const PlacedFile& f : files) {
        const std::string b = besideName(f.name);
#ifdef _WIN32  // written whole through the Windows API, with CR LF line ends
        if (!platform::windows::writeNewFile(b, f.text)) {
            if (errno != EEXIST) beside.push_back(b);
            fail(b, "cannot be written");
        }
        beside.push_back(b);
#else
        // Through the platform's calls (the fault build's seam), flushed to the disk before it
        // is put in place.
        const int out = platform::sys::open(b.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0) fail(b, "cannot be created");
        beside.push_back(b);
        int error = 0;  // the first call that failed
        for (std::size_t at = 0; error == 0 && at < f.text.size();) {
            const ssize_t w = platform::sys::write(out, f.text.data() + at, f.text.size() - at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) error = w < 0 ? errno : EIO;
            else at += static_cast<std::size_t>(w);
        }
        while (error == 0 && platform::sys::fsync(out) != 0)
            if (errno != EINTR) error = errno;
        if (platform::sys::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
        errno = error;
        if (error != 0) fail(b, "cannot be written");
#endif
    }
    // Into place: a new name by link (which never overwrites), an empty file by rename.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        const bool replacing = sizeOf(name) == 0 && replaceEmpty;
#ifdef _WIN32  // a move to a name that must be free never overwrites either
        const bool ok = replacing ? platform::windows::moveOver(beside[i], name)
                                  : platform::windows::moveToNewName(beside[i], name);
        if (!ok) fail(name, "cannot be put in place");
#else
        const int rc = replacing ? platform::sys::rename(beside[i].c_str(), name.c_str())
                                 : platform::sys::link(beside[i].c_str(), name.c_str());
        if (rc != 0) fail(name, "cannot be put in place");
        if (!replacing) platform::sys::unlink(beside[i].c_str());
#endif
    }
    // The new names on the disk before the tool reports its end (the files' bytes were above).
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string folder = platform::folderOf(files[i].name);
        if ((i == 0 || folder != platform::folderOf(files[i - 1].name)) && !platform::syncFolder(folder))
            throw FileError(FileError::Kind::Other, files[i].name,
                            files[i].name + ": put in place, but its folder cannot be written to the disk: " +
                                std::strerror(errno));
    }
    return replaced;
}

}  // namespace tools
