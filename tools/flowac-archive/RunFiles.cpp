// The archive's files on the system (see RunFiles.h).
#include "RunFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Archive.h"

namespace archive {

namespace fs = std::filesystem;

namespace {

std::string why(int error) { return std::strerror(error); }

// A bare name has an empty parent path, so "runs.db" gives "." and the result can always be opened
// as a folder.
std::string folderOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// A name made, linked or renamed in a folder lasts through a crash only once the folder itself is
// flushed, so the functions here that put a name in place end with this.
void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw ArchiveError(dir + ": error: cannot be opened to be flushed to the disk: " + why(errno));
    const bool ok = ::fsync(fd) == 0;
    // Kept before close, which may set errno itself.
    const int error = errno;
    ::close(fd);
    if (!ok) throw ArchiveError(dir + ": error: cannot be flushed to the disk: " + why(error));
}

// With "out/" left as it is, the suffix would give "out/.new-XXXXXX", a name inside the folder
// instead of beside it. A lone "/" stays.
std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

std::string readRegularFile(const std::string& path, bool followLink) {
    // What the name is, before it is opened: a FIFO or device is not opened at all.
    struct stat st;
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        throw ArchiveError(path + ": error: cannot be read: " + why(errno));
    if (S_ISLNK(st.st_mode)) throw ArchiveError(path + ": error: a link; only regular files inside the folder are kept");
    if (!S_ISREG(st.st_mode))
        throw ArchiveError(path + ": error: not a regular file (a folder, FIFO or device); a run folder holds files only");
    // The name may have changed hands since the look above: O_NONBLOCK keeps the open from waiting
    // on a FIFO now there, and O_NOFOLLOW makes it fail on a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) throw ArchiveError(path + ": error: cannot be read: " + why(errno));
    // Closes the descriptor on every way out, the throws below included.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    // Asked again of the descriptor, so type and size belong to the file that is read, not to
    // whatever has the name.
    if (::fstat(fd, &st) != 0) throw ArchiveError(path + ": error: cannot be read: " + why(errno));
    if (!S_ISREG(st.st_mode)) throw ArchiveError(path + ": error: not a regular file; a run folder holds files only");
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (st.st_size > maxFileBytes)
        throw ArchiveError(path + ": error: " + std::to_string(st.st_size) + " bytes, above the " +
                           std::to_string(maxFileBytes >> 20) + " MiB that the archive keeps of one file");
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    // Reads until end of file, not just until the buffer is full. With a 10-byte file, once 10
    // bytes are in, one more byte is asked for into `extra`: 0 read ends the loop, 1 read means
    // the file grew. An empty file goes straight to `extra`.
    for (;;) {
        char extra;
        char* into = got < bytes.size() ? bytes.data() + got : &extra;
        const std::size_t room = got < bytes.size() ? bytes.size() - got : 1;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ArchiveError(path + ": error: cannot be read: " + why(errno));
        if (n == 0) break;
        if (got >= bytes.size()) throw ArchiveError(path + ": error: cannot be read whole (it grew while it was read)");
        got += static_cast<std::size_t>(n);
    }
    if (got != bytes.size()) throw ArchiveError(path + ": error: cannot be read whole (it shrank while it was read)");
    return bytes;
}

bool nameTaken(const std::string& path) {
    struct stat st;
    // Any failure but ENOENT counts as taken, so a name that cannot be examined is never treated
    // as free.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

Found whatIs(const std::string& path) {
    struct stat st;
    // A link to nothing gives ENOENT here, so it is Found::nothing although nameTaken says true of
    // it.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? Found::nothing : Found::unknown;
    return S_ISREG(st.st_mode) ? Found::file : Found::other;
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

NewFolder::NewFolder(std::string dir) : dir_(withoutTrailingSlashes(std::move(dir))) {
    if (nameTaken(dir_)) throw ArchiveError(dir_ + ": error: exists already; name a new folder");
    std::string pattern = dir_ + ".new-XXXXXX";
    // mkdtemp fills in the X's in place. Being beside `dir_`, the folder can later be renamed
    // without crossing file systems.
    if (!::mkdtemp(pattern.data())) throw ArchiveError(dir_ + ": error: cannot be created: " + why(errno));
    temp_ = pattern;
}

NewFolder::~NewFolder() {
    if (done_) return;
    std::error_code ec;
    // The error_code form, since a destructor must not throw.
    fs::remove_all(temp_, ec);  // the folder this made, with what was written into it
}

void NewFolder::write(const std::string& name, std::string_view bytes) {
    const std::string shown = dir_ + "/" + name;
    // Always throws, so no code after a call to it runs; descriptors must be closed before it.
    auto fail = [&](const std::string& what, int error) {
        throw ArchiveError(shown + ": error: " + what + ": " + why(error) + "; nothing was written to " + dir_);
    };
    // Its subfolders, each made here (the folder beside is this process's own).
    std::string at = temp_;
    // For "a/b/c.txt" this visits temp_/a, then temp_/a/b; the last part has no slash after it and
    // is left to the open below. lstat keeps a link from passing as a folder: mkdir then fails on
    // it.
    for (std::size_t from = 0, slash; (slash = name.find('/', from)) != std::string::npos; from = slash + 1) {
        at += "/" + name.substr(from, slash - from);
        struct stat st;
        if (::lstat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (::mkdir(at.c_str(), 0777) != 0) fail("its folder cannot be created", errno);
    }
    const std::string path = temp_ + "/" + name;
    // O_EXCL makes a second write of the same name fail instead of overwriting the first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail("cannot be created", errno);
    // A write may take only part of the bytes, so it goes on from `done`. Empty content skips the
    // loop and leaves an empty file.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands in for it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail("cannot be written", error);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail("cannot be flushed to the disk", error);
    }
    if (::close(fd) != 0) fail("cannot be closed", errno);
}

void NewFolder::commit() {
    // Every folder of it on the disk, deepest first, then the rename.
    std::vector<std::string> folders{temp_};
    std::error_code ec;
    for (fs::recursive_directory_iterator it(temp_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path().string());
    // The walk lists a folder before its subfolders, so the reverse order flushes temp_/a/b, then
    // temp_/a, then temp_.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) syncFolder(*f);
    // The umask can be read only by setting it, so it is put back at once. mkdtemp made the folder
    // 0700; with a umask of 022 it becomes 0755, as an ordinary mkdir would give.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temp_.c_str(), 0777 & ~mask) != 0) throw ArchiveError(dir_ + ": error: cannot be created: " + why(errno));
    // A plain rename would replace an empty folder at `dir_`; RENAME_NOREPLACE fails with EEXIST
    // instead.
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, dir_.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST) throw ArchiveError(dir_ + ": error: exists already (made while this was written); name a new folder");
        // A file system without an exclusive rename: the name looked at just before.
        if ((error != EINVAL && error != ENOSYS) || nameTaken(dir_) || std::rename(temp_.c_str(), dir_.c_str()) != 0)
            throw ArchiveError(dir_ + ": error: cannot be put in place: " + why(error));
    }
    // Set before the flush: the folder now has its final name, so a failed flush throws but leaves
    // it in place.
    done_ = true;
    syncFolder(folderOf(dir_));
}

std::string newFileBeside(const std::string& path) {
    std::string pattern = path + ".new-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw ArchiveError(path + ": error: cannot be created: " + why(errno));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp makes the file 0600; with a umask of 022 this gives 0644.
    const bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(pattern.c_str());
        throw ArchiveError(path + ": error: cannot be created: " + why(error));
    }
    return pattern;
}

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ArchiveError(path + ": error: cannot be opened to be flushed to the disk: " + why(errno));
    // fsync covers the file's data whichever descriptor wrote it, so one opened for reading is
    // enough.
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) throw ArchiveError(path + ": error: cannot be flushed to the disk: " + why(error));
    syncFolder(folderOf(path));
}

bool placeIfFree(const std::string& temp, const std::string& path) {
    // link never replaces an existing name, so the check and the placing are one step. Both names
    // exist until the unlink.
    if (::link(temp.c_str(), path.c_str()) == 0) {
        ::unlink(temp.c_str());
    } else if (errno == EEXIST) {
        return false;
    } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without hard links: a rename that never replaces a file.
        if (errno == EEXIST) return false;
        throw ArchiveError(path + ": error: cannot be put in place: " + why(errno));
    }
    syncFolder(folderOf(path));
    return true;
}

void removeMadeArchive(const std::string& path) {
    // Results are ignored, since some of these files may not exist.
    for (const char* end : {"", "-wal", "-shm", "-journal"}) ::unlink((path + end).c_str());
}

}  // namespace archive
