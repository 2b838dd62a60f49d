// New output files put into place whole: each is written beside its name first and only then
// takes the name, so that no reader ever sees half a file, and a file that is there already is
// never overwritten (with `replaceEmpty`, an empty one may be).
#pragma once

#include <string>
#include <vector>

namespace tools {

struct PlacedFile {
    std::string name;
    std::string text;
};

// Puts every file in place, or none: when one of the names is taken (by a file with records,
// or by any file unless `replaceEmpty`), nothing is written and platform::FileError(Exists)
// names it. Returns the names of the empty files that were replaced.
std::vector<std::string> placeFiles(const std::vector<PlacedFile>& files, bool replaceEmpty = false);

}  // namespace tools
