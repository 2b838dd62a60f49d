// A view's files put into a new folder whole: written and flushed into a folder beside it,
// which then takes the folder's name (never over anything of that name), so that a failure or
// a kill leaves no folder cut short under the name asked for.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

#include "PlaceFiles.h"
#include "Season.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#ifdef _WIN32
#include "platform/Windows.h"
#endif

namespace view {

namespace {

std::string why(int error) {
#ifdef _WIN32
    return platform::windows::errorText(error);
#else
    return std::strerror(error);
#endif
}

// Moves folder `from` to the name `to`, which must be free; false with errno set.
bool moveToFreeName(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return platform::windows::moveToNewName(from, to);
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: the name checked just before.
    if (platform::fileExists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The folder that holds `name` flushed to the disk, so that the rename is kept.
void syncParent(const std::string& name) {
#ifndef _WIN32
    std::string parent = std::filesystem::path(name).parent_path().string();
    if (parent.empty()) parent = ".";
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)name;
#endif
}

// Removes what a view killed while it wrote `folder` left beside it (FOLDER.new-PID of a process
// that has ended), so that a view after a kill leaves what one run leaves.
void removeLeftovers(const std::string& folder) {
#ifndef _WIN32
    namespace fs = std::filesystem;
    const fs::path path(folder);
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".new-";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(parent, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::stol(digits);
        if (pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;  // still running
        if (e.is_directory(ec) && !e.is_symlink(ec)) stale.push_back(e.path());
    }
    for (const fs::path& p : stale) fs::remove_all(p, ec);
#else
    (void)folder;
#endif
}

}  // namespace

void writeFolder(const std::string& folderName, std::vector<ViewFile> files) {
    std::string folder = folderName;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (platform::fileExists(folder)) throw ViewError(folder + ": exists already; name a new folder");
    removeLeftovers(folder);
    const std::string beside = folder + ".new-" + std::to_string(::getpid());
    if (!platform::makeFolder(beside))
        throw ViewError(beside + ": cannot be created: " + why(errno) + "; nothing was written");
    std::vector<tools::PlacedFile> placed;
    for (ViewFile& f : files) placed.push_back({platform::inFolder(beside, f.name), std::move(f.text)});
    auto removeBeside = [&] {
        std::error_code ec;
#ifdef _WIN32
        std::filesystem::remove_all(std::filesystem::path(platform::windows::wide(beside)), ec);
#else
        std::filesystem::remove_all(std::filesystem::path(beside), ec);
#endif
    };
    try {
        tools::placeFiles(placed);
    } catch (const platform::FileError& e) {
        removeBeside();
        throw ViewError(std::string(e.what()) + " (" + folder + " was not made)");
    }
    syncParent(platform::inFolder(beside, "x"));
    if (!moveToFreeName(beside, folder)) {
        const int error = errno;
        removeBeside();
        if (error == EEXIST || error == ENOTEMPTY)
            throw ViewError(folder + ": exists already (made while the view was written); name a new folder");
        throw ViewError(folder + ": cannot be made: " + why(error) + "; nothing was written");
    }
    syncParent(folder);
}

}  // namespace view
