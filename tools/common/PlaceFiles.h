// New output files put into place whole, and all of a set or none: the files are written into a
// staging folder beside them (.placing-PID) first and only then take their names, so that no
// reader ever sees half a file. A set that a failure or a kill stops half-way is undone: at once
// on a failure, and by the next placing into the same folder after a kill (the staging folder of
// a process that is no longer running is rolled back, or finished where every file had been put
// in place already). A file that is there already is never overwritten: it refuses the set, or,
// as the caller asks, an empty one is replaced, or it is kept under NAME.1 (the next number free).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tools {

struct PlacedFile {
    std::string name;
    std::string text;
};

// What may stand at a file's name already.
enum class Existing {
    Refused,        // anything: nothing is written, platform::FileError(Exists) names it
    EmptyReplaced,  // an empty regular file (a placeholder) is replaced; one with records refuses
    Kept,           // a regular file is kept as NAME.1 (or NAME.2, ...: never overwritten) and replaced
};

struct Placed {
    std::vector<std::string> replaced;  // EmptyReplaced: the empty files replaced
    std::vector<std::string> kept;      // Kept: where the earlier files are now (NAME.1, ...)
};

// Puts every file in place, or none (see above). Throws platform::FileError: Exists for a name
// that is taken, Other for a file that cannot be written or put in place (nothing was changed).
Placed placeFiles(const std::vector<PlacedFile>& files, Existing existing);
// The same with Existing::Refused, or EmptyReplaced with `replaceEmpty`; the empty files replaced.
std::vector<std::string> placeFiles(const std::vector<PlacedFile>& files, bool replaceEmpty = false);

// The staging folders in `folder` of processes that are no longer running: each set rolled back
// (its files removed, kept and replaced files back under their names) or, where all of it was in
// place, finished; returns how many there were. placeFiles does this first in every folder it
// writes into.
int recoverPlacing(const std::string& folder);

namespace testing {
// Called before each change that placing makes on the disk (a file made, linked, renamed or
// removed), with what the change is: a test ends the process there to see what a kill leaves.
extern std::function<void(const std::string& change)> beforeChange;
}  // namespace testing

}  // namespace tools
