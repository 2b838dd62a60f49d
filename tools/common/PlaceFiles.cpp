// The placing of a set of new files: staged in a folder of their own beside them, then linked
// (or, where a file is replaced, renamed) into place one by one; the staging folder is what tells
// a later placing how far a killed one came. In the staging folder .placing-PID:
//   new.NAME    the file's text, flushed to the disk
//   empty.NAME  NAME was an empty file that the new one replaces
//   keep.NAME   holds the name under which the earlier NAME is kept (written before that link)
//   swap.NAME   a second link of new.NAME, renamed over NAME (so that new.NAME stays to compare)
// A set is in place when every new.NAME is the file at NAME (the same inode); the staging folder
// is removed only then. One left by a process that has ended is settled by the next placing:
// when every file is in place it is only removed, otherwise every file that came from it is taken
// back out (a kept file back under its name, an empty one made again) before it is removed.
#include "PlaceFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/SystemCalls.h"
#ifdef _WIN32
#include "platform/Folders.h"
#include "platform/Windows.h"
#endif

namespace tools {

namespace testing {
std::function<void(const std::string& change)> beforeChange;
}  // namespace testing

namespace {

using platform::FileError;

constexpr const char* stagingPrefix = ".placing-";

// A step of the placing told to the tests (the Windows placing tells none).
[[maybe_unused]] void change(const std::string& what) {
    if (testing::beforeChange) testing::beforeChange(what);
}

const char* reason(int error) {
#ifdef _WIN32
    return platform::windows::errorText(error);
#else
    return std::strerror(error);
#endif
}

[[noreturn]] void fail(int error, const std::string& name, const std::string& what) {
    throw FileError(FileError::Kind::Other, name, name + ": " + what + ": " + reason(error) + "; nothing was written");
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
}
std::string baseOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
std::string in(const std::string& folder, const std::string& name) {
    return folder == "." ? name : folder + (folder.back() == '/' ? "" : "/") + name;
}

// What stands at a name: -1 nothing, else its size (a folder or link counts as 1: never replaced).
long long sizeOf(const std::string& name) {
#ifdef _WIN32
    return platform::windows::sizeOf(name);
#else
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 1;
    return static_cast<long long>(st.st_size);
#endif
}

bool isRegular(const std::string& name) {
#ifdef _WIN32
    return platform::windows::sizeOf(name) >= 0 && !platform::isFolder(name);
#else
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

std::string existsMessage(const std::string& name, long long size, Existing existing) {
    if (existing == Existing::Kept && size >= 0)
        return name + ": exists already and is not a regular file (a folder or a link); it was left untouched and "
                      "nothing was written";
    return name + ": exists already" +
           (size > 0 && existing == Existing::EmptyReplaced ? " and holds records" : std::string()) +
           "; it was left untouched and nothing was written";
}

#ifndef _WIN32

struct Node {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
};
Node node(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}
bool same(const Node& a, const Node& b) { return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino; }

// A new file holding `text`, flushed to the disk; false with errno set.
bool writeNew(const std::string& name, const std::string& text) {
    change("write " + name);
    const int fd = platform::sys::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = platform::sys::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && platform::sys::fsync(fd) == 0;
    const int error = errno;
    ok = platform::sys::close(fd) == 0 && ok;
    if (!ok && errno == 0) errno = error;
    return ok;
}

bool syncFolder(const std::string& folder) {
    const int fd = platform::sys::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = platform::sys::fsync(fd) == 0 || errno == EINVAL;  // (a file system that cannot flush a folder)
    platform::sys::close(fd);
    return ok;
}

std::string textOf(const std::string& name) {
    std::string text;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        char buf[512];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool running(long pid) {
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return false;  // a leftover of an earlier process of our number
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// What to do with a staging folder: settle one left by an ended process (finish it where every
// file came into place, otherwise take it back out), take it back out, or only remove it (a set
// this process has just put in place).
enum class Settle { Recover, RollBack, Finish };

// Settles one staging folder as told and removes it; false when it could not be removed whole
// (errno set; the next placing in the folder settles what is left).
bool settle(const std::string& folder, const std::string& staging, Settle how) {
    std::vector<std::string> names;  // NAME of every new.NAME
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(staging, ec)) {
        const std::string entry = e.path().filename().string();
        entries.push_back(entry);
        if (entry.rfind("new.", 0) == 0) names.push_back(entry.substr(4));
    }
    bool inPlace = how != Settle::RollBack;
    for (const std::string& n : names)
        if (how == Settle::Recover && !same(node(in(folder, n)), node(in(staging, "new." + n)))) inPlace = false;
    if (!inPlace) {
        for (const std::string& n : names) {
            const std::string target = in(folder, n);
            const Node t = node(target);
            const bool ours = same(t, node(in(staging, "new." + n)));
            const std::string keep = node(in(staging, "keep." + n)).exists ? textOf(in(staging, "keep." + n)) : "";
            const bool wasEmpty = node(in(staging, "empty." + n)).exists;
            if (ours && !keep.empty() && node(in(folder, keep)).exists) {
                change("rename " + in(folder, keep));
                platform::sys::rename(in(folder, keep).c_str(), target.c_str());  // the earlier file back
            } else if (ours) {
                change("unlink " + target);
                platform::sys::unlink(target.c_str());
            } else if (!keep.empty() && same(node(in(folder, keep)), t)) {
                change("unlink " + in(folder, keep));
                platform::sys::unlink(in(folder, keep).c_str());  // linked to keep it, not yet replaced
            }
            if (wasEmpty && !node(target).exists) {
                change("write " + target);
                const int fd = platform::sys::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd >= 0) platform::sys::close(fd);
            }
        }
        syncFolder(folder);
    }
    bool removed = true;
    int error = 0;
    for (const std::string& entry : entries) {
        change("unlink " + in(staging, entry));
        if (platform::sys::unlink(in(staging, entry).c_str()) != 0 && removed) removed = false, error = errno;
    }
    change("rmdir " + staging);
    if (::rmdir(staging.c_str()) != 0 && removed) removed = false, error = errno;
    syncFolder(folder);
    errno = error;
    return removed;
}

#endif

}  // namespace

int recoverPlacing(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return 0;
#else
    std::vector<std::string> stale;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string entry = e.path().filename().string();
        if (entry.rfind(stagingPrefix, 0) != 0) continue;
        const std::string digits = entry.substr(std::strlen(stagingPrefix));
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!running(std::stol(digits)) && e.is_directory(ec) && !e.is_symlink(ec)) stale.push_back(entry);
    }
    for (const std::string& s : stale) settle(folder, in(folder, s), Settle::Recover);
    return static_cast<int>(stale.size());
#endif
}

Placed placeFiles(const std::vector<PlacedFile>& files, Existing existing) {
    Placed placed;
    if (files.empty()) return placed;
    const std::string folder = folderOf(files.front().name);
    for (const PlacedFile& f : files)
        if (folderOf(f.name) != folder)
            throw FileError(FileError::Kind::Other, f.name, f.name + ": not in the folder of " + files.front().name +
                                                                 " (the files of one set go into one folder)");
    recoverPlacing(folder);

    // Which names are free, which are taken by a file the set may replace.
    std::vector<long long> sizes;
    for (const PlacedFile& f : files) {
        const long long size = sizeOf(f.name);
        const bool allowed = size < 0 || (existing == Existing::EmptyReplaced && size == 0) ||
                             (existing == Existing::Kept && isRegular(f.name));
        if (!allowed) throw FileError(FileError::Kind::Exists, f.name, existsMessage(f.name, size, existing));
        sizes.push_back(size);
    }
    const std::string staging = in(folder, stagingPrefix + std::to_string(::getpid()));

#ifdef _WIN32  // moved into place one by one; a failure moves back what was moved
    if (!platform::windows::makeFolder(staging)) fail(errno, staging, "cannot be made");
    std::vector<std::pair<std::string, std::string>> moved;  // (from, to), to undo in reverse
    auto undo = [&](int error, const std::string& name, const std::string& what) {
        for (auto m = moved.rbegin(); m != moved.rend(); ++m) platform::windows::moveOver(m->second, m->first);
        for (const std::string& r : placed.replaced) platform::windows::writeNewFile(r, "");  // the placeholder again
        for (const PlacedFile& f : files) std::remove(in(staging, "new." + baseOf(f.name)).c_str());
        ::rmdir(staging.c_str());
        fail(error, name, what);
    };
    for (const PlacedFile& f : files)
        if (!platform::windows::writeNewFile(in(staging, "new." + baseOf(f.name)), f.text))
            undo(errno, f.name, "cannot be written");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        const std::string staged = in(staging, "new." + baseOf(name));
        if (sizes[i] >= 0 && existing == Existing::Kept) {
            std::string keep;
            for (int n = 1;; ++n) {
                keep = name + "." + std::to_string(n);
                if (platform::windows::exists(keep)) continue;
                if (platform::windows::moveToNewName(name, keep)) break;
                if (errno != EEXIST) undo(errno, keep, "the earlier file cannot be kept here");
            }
            moved.push_back({name, keep});
            placed.kept.push_back(keep);
        }
        const bool ok = sizes[i] == 0 && existing == Existing::EmptyReplaced
                            ? platform::windows::moveOver(staged, name)
                            : platform::windows::moveToNewName(staged, name);
        if (!ok) undo(errno, name, "cannot be put in place");
        moved.push_back({staged, name});
        if (sizes[i] == 0 && existing == Existing::EmptyReplaced) placed.replaced.push_back(name);
    }
    ::rmdir(staging.c_str());
    return placed;
#else
    change("mkdir " + staging);
    if (platform::sys::mkdir(staging.c_str(), 0700) != 0) fail(errno, staging, "cannot be made");
    auto undo = [&](int error, const std::string& name, const std::string& what) {
        settle(folder, staging, Settle::RollBack);
        fail(error, name, what);
    };
    // Everything into the staging folder first, flushed to the disk.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string base = baseOf(files[i].name);
        if (!writeNew(in(staging, "new." + base), files[i].text)) undo(errno, files[i].name, "cannot be written");
        if (sizes[i] == 0 && existing == Existing::EmptyReplaced && !writeNew(in(staging, "empty." + base), ""))
            undo(errno, files[i].name, "cannot be written");
    }
    if (!syncFolder(staging)) undo(errno, staging, "cannot be flushed to the disk");
    // Then into place: a free name by link (which never overwrites), a replaced file by a rename
    // of a second link, after the earlier file was linked to its kept name.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        const std::string base = baseOf(name);
        const std::string staged = in(staging, "new." + base);
        const bool replacing = sizes[i] >= 0;
        if (!replacing) {
            change("link " + name);
            if (platform::sys::link(staged.c_str(), name.c_str()) != 0) {
                if (errno == EEXIST) {
                    settle(folder, staging, Settle::RollBack);
                    throw FileError(FileError::Kind::Exists, name, existsMessage(name, sizeOf(name), Existing::Refused));
                }
                undo(errno, name, "cannot be put in place");
            }
            continue;
        }
        if (existing == Existing::Kept) {
            std::string keep;
            for (int n = 1;; ++n) {
                keep = name + "." + std::to_string(n);
                if (sizeOf(keep) >= 0) continue;
                const std::string marker = in(staging, "keep." + base), next = marker + ".next";
                platform::sys::unlink(next.c_str());
                if (!writeNew(next, baseOf(keep))) undo(errno, name, "cannot be written");
                change("rename " + marker);
                if (platform::sys::rename(next.c_str(), marker.c_str()) != 0) undo(errno, name, "cannot be written");
                change("link " + keep);
                if (platform::sys::link(name.c_str(), keep.c_str()) == 0) break;
                if (errno != EEXIST) undo(errno, keep, "the earlier file cannot be kept here");
            }
            placed.kept.push_back(keep);
        } else if (sizeOf(name) != 0) {  // written to meanwhile: no longer a placeholder
            settle(folder, staging, Settle::RollBack);
            throw FileError(FileError::Kind::Exists, name, existsMessage(name, sizeOf(name), existing));
        } else {
            placed.replaced.push_back(name);
        }
        const std::string swap = in(staging, "swap." + base);
        change("link " + swap);
        if (platform::sys::link(staged.c_str(), swap.c_str()) != 0) undo(errno, name, "cannot be put in place");
        change("rename " + name);
        if (platform::sys::rename(swap.c_str(), name.c_str()) != 0) undo(errno, name, "cannot be put in place");
    }
    if (!syncFolder(folder)) undo(errno, folder, "cannot be flushed to the disk");
    // Every file in place: the staging folder goes. One that cannot be removed is said (a tool
    // must not end as if all went well and leave it; the next placing here settles it).
    if (!settle(folder, staging, Settle::Finish))
        throw FileError(FileError::Kind::Other, staging,
                        staging + ": the files are in place, but this folder of their placing cannot be removed: " +
                            reason(errno) + " (the next tool to write here removes it)");
    return placed;
#endif
}

std::vector<std::string> placeFiles(const std::vector<PlacedFile>& files, bool replaceEmpty) {
    return placeFiles(files, replaceEmpty ? Existing::EmptyReplaced : Existing::Refused).replaced;
}

}  // namespace tools
