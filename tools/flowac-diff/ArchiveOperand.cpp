// Runs of the season archive as flowac-diff's operands (see ArchiveOperand.h): each run is
// written back as its folder into a temporary folder and compared as run folders are; the
// messages name the run as it was given.
#include "ArchiveOperand.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "Archive.h"

namespace diff {

namespace fs = std::filesystem;

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::optional<ArchiveRun> archiveRunOf(const std::string& operand) {
    std::error_code ec;
    const std::size_t colon = operand.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == operand.size() || fs::exists(operand, ec))
        return std::nullopt;
    ArchiveRun ar{operand.substr(0, colon), operand.substr(colon + 1)};
    if (!fs::is_regular_file(ar.archive, ec)) return std::nullopt;
    return ar;
}

Comparison compareWithArchive(const std::string& a, const std::string& b, const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "flowac-diff-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw DiffError(std::string("a temporary folder cannot be made: ") + std::strerror(errno));
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove{pattern};
    // The operand's folder: a run of an archive written back, anything else as it is.
    std::vector<std::pair<std::string, std::string>> named;  // folder written -> operand
    auto folderOf = [&](const std::string& operand, const char* side) {
        std::optional<ArchiveRun> ar = archiveRunOf(operand);
        if (!ar) return operand;
        const std::string dir = remove.dir + "/" + side;
        try {
            archive::Database db(ar->archive, true);
            archive::exportFiles(db, archive::findRun(db, ar->run), dir);
        } catch (const archive::ArchiveError& e) {
            throw DiffError(e.plain());
        }
        named.emplace_back(dir, operand);
        return dir;
    };
    const std::string fa = folderOf(a, "a"), fb = folderOf(b, "b");
    auto rename = [&](std::string text) {
        for (const auto& [dir, operand] : named) replaceAll(text, dir, operand);
        return text;
    };
    try {
        Comparison c = compare(fa, fb, options);
        for (OtherDifference& o : c.other) o.what = rename(o.what);
        return c;
    } catch (const DiffError& e) {
        throw DiffError(rename(e.what()));
    }
}

}  // namespace diff
