// The archive's files on the system: a run folder's files read without waiting on a FIFO or
// device and within a bound, a new folder written beside its name and renamed into place whole,
// and a new archive put at its name only while the name is free. The system calls of the
// archive are here, apart from SQLite's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace archive {

// The largest file the archive keeps: 512 MiB, 27 times the largest file of a run at the
// programs' capacities (the report of the capacity case, 19 MB), and within SQLite's bound on
// one stored value. A stored size outside 0 to this is damage.
inline constexpr long long maxFileBytes = 512LL << 20;

// The bytes of a regular file, a link followed (as the programs follow one) or, with
// `followLink` false, refused. A folder, FIFO or device is refused without waiting on it, as is a
// file above maxFileBytes; ArchiveError names the file and what is wrong.
std::string readRegularFile(const std::string& path, bool followLink);

// Whether `path` names anything, a link itself counted.
bool nameTaken(const std::string& path);
// What a name leads to, a link followed: nothing (a link to nothing too), a regular file,
// something else (a folder, FIFO or device), or what cannot be told (readRegularFile says why).
enum class Found { nothing, file, other, unknown };
Found whatIs(const std::string& path);
// Whether `path` is a link itself (on Windows any reparse point: a link or a junction).
bool isLink(const std::string& path);

// A folder that appears whole or not at all: written under a new name beside `dir`, each file
// flushed to the disk, and renamed to `dir` by commit() only if that name is still free. Until
// then (and when it is dropped without commit) nothing is at `dir`.
class NewFolder {
public:
    explicit NewFolder(std::string dir);  // ArchiveError when `dir` exists or nothing can be made
    ~NewFolder();                         // the folder beside removed unless committed
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;

    // A new file `name` ('/'-separated, inside the folder; its subfolders made as needed).
    void write(const std::string& name, std::string_view bytes);
    void commit();

private:
    std::string dir_, temp_;
    bool done_ = false;
};

// A new empty file beside `path` (its name with ".new-" and six characters), made by this
// process; ArchiveError when it cannot be made.
std::string newFileBeside(const std::string& path);
// Flushes a file and its folder to the disk.
void syncFile(const std::string& path);
// Gives the file `temp` the name `path` if no file has it: true once `path` names it (the name
// `temp` is gone then), false when the name is taken (`temp` is left as it is). ArchiveError
// when it cannot be done for another reason.
bool placeIfFree(const std::string& temp, const std::string& path);
// Removes the file `path`, made by this process, and SQLite's -wal, -shm and -journal beside it.
void removeMadeArchive(const std::string& path);

}  // namespace archive
