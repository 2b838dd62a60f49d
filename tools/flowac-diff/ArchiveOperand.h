// flowac-diff's operands of the season archive: ARCHIVE:RUN names a run kept by flowac-archive
// (RUN: its number, or SEASON/N), compared as its run folder is (its results file, report
// streams and diversion list as they were added). A run folder can stand on the other side.
#pragma once

#include <optional>
#include <string>

#include "Diff.h"

namespace diff {

// The archive and the run of an operand ARCHIVE:RUN whose ARCHIVE is an existing file and that
// is not itself a file or folder; nothing for any other operand.
struct ArchiveRun {
    std::string archive, run;
};
std::optional<ArchiveRun> archiveRunOf(const std::string& operand);

// Compares two operands of which at least one is ARCHIVE:RUN.
Comparison compareWithArchive(const std::string& a, const std::string& b, const Options& options);

}  // namespace diff
