// A mutated archive: the fuzz input is the bytes of an archive file (the seeds: archives that
// flowac-archive made), opened as the tools open one, its runs listed, and each run found and
// exported as CSV files and as its folder, in a working folder of the process. A refusal is
// ArchiveError; anything else that escapes (a failed allocation, a length error, a crash) is a
// finding.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Archive.h"

namespace {

const std::string& workDir() {
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz-archive-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = workDir();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    const std::string db = dir + "/seasons.db";
    if (std::FILE* f = std::fopen(db.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        archive::Database d(db, true);
        int n = 0;
        for (const archive::RunInfo& r : archive::listRuns(d)) {
            if (++n > 4) break;  // a few runs each: an archive of many is no more of a test
            const std::string which = std::to_string(r.run);
            try {
                const archive::RunInfo found = archive::findRun(d, which);
                archive::exportCsv(d, found, dir + "/csv" + which);
                archive::exportFiles(d, found, dir + "/files" + which);
            } catch (const archive::ArchiveError&) {
            }
        }
    } catch (const archive::ArchiveError&) {
    }
    return 0;
}
