// Runs of the season archive as flowac-diff's operands (see ArchiveOperand.h).
#include "ArchiveOperand.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Archive.h"

namespace diff {

namespace fs = std::filesystem;

namespace {

// A report stream of a run: FLOWAC.RPT or FLOWAC.Rnn.
bool isReportStream(const std::string& n) {
    return n == "FLOWAC.RPT" ||
           (n.size() > 8 && n.compare(0, 8, "FLOWAC.R") == 0 && n.find_first_not_of("0123456789", 8) == std::string::npos);
}

// One side of the comparison: its results file and report streams by name, as text.
struct Side {
    std::string name;     // as the messages name it
    std::string results;  // FLOWAC.NAL
    std::map<std::string, std::string> streams;
    bool folder = true;   // a run (folder or archive run), not a lone results file
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DiffError(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Side sideOf(const std::string& operand) {
    Side side;
    side.name = operand;
    if (std::optional<ArchiveRun> ar = archiveRunOf(operand)) {
        try {
            archive::Database db(ar->archive, true);
            archive::RunInfo run = archive::findRun(db, ar->run);
            side.name = ar->archive + ":" + ar->run;
            for (const archive::RunInfo::File& f : run.files) {
                if (f.name == "FLOWAC.NAL") side.results = archive::fileBytes(db, f.sha256);
                else if (isReportStream(f.name)) side.streams[f.name] = archive::fileBytes(db, f.sha256);
            }
        } catch (const archive::ArchiveError& e) {
            throw DiffError(e.what());
        }
        return side;
    }
    std::error_code ec;
    if (!fs::is_directory(operand, ec)) {
        side.folder = false;
        side.results = readFile(operand);
        return side;
    }
    side.results = readFile(operand + "/FLOWAC.NAL");
    for (const fs::directory_entry& e : fs::directory_iterator(operand)) {
        const std::string n = e.path().filename().string();
        if (isReportStream(n)) side.streams[n] = readFile(e.path().string());
    }
    return side;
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
    const Side sa = sideOf(a), sb = sideOf(b);
    if (sa.folder != sb.folder)
        throw DiffError((sa.folder ? b : a) + ": a results file, and " + (sa.folder ? a : b) +
                        " is a run: give two results files or two runs");
    auto resultsName = [](const Side& s) { return s.folder ? s.name + "/FLOWAC.NAL" : s.name; };
    Comparison c = compareResults(resultsName(sa), sa.results, resultsName(sb), sb.results, options);
    std::map<std::string, int> streams;
    for (const auto& [n, t] : sa.streams) streams[n] |= 1;
    for (const auto& [n, t] : sb.streams) streams[n] |= 2;
    for (const auto& [n, in] : streams) {
        if (in != 3) {
            c.other.push_back({n + ": only in " + (in == 1 ? sa.name : sb.name)});
            continue;
        }
        compareReports(sa.name + "/" + n, sa.streams.at(n), sb.name + "/" + n, sb.streams.at(n), c);
    }
    return c;
}

}  // namespace diff
