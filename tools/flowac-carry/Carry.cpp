// The carried-over files of one date, cut from a results file: its D records give FLOWAC.ALD,
// its R records are FLOWAC.ALR and its three M records are FLOWAC.ALM (they share the layouts).
#include "Carry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/ResultsReader.h"

namespace carry {

namespace {

using namespace formats::flow;

// What the results reader finds wrong ends the command with its message.
class Refuse : public records::ProblemSink {
public:
    void error(records::Problem problem) override { throw CarryError(problem.message); }
};

std::string at(const platform::InputFile& in) { return in.name() + ":" + std::to_string(in.lineNo()); }

bool validDateKey(long long key) {
    long long year = key / 1000, day = key % 1000;
    return key > 0 && year >= 1 && year <= 9999 && day >= 1 && day <= 366;
}

// A value the next run reads (bits of `carried`) that did not fit its field cannot be carried.
void refuseOverflow(const platform::InputFile& nal, const ResultRecord& rec, unsigned carried) {
    for (int k = 0; k < rec.values; ++k)
        if (rec.overflowed(k) && ((carried >> k) & 1u))
            throw CarryError(at(nal) + ": columns " + std::to_string(rec.columns(k).first) + "-" +
                             std::to_string(rec.columns(k).last) +
                             ": the value did not fit its field (asterisks); it cannot be carried over");
}

}  // namespace

CarriedFiles carriedFiles(platform::InputFile& nal, int dateKey) {
    CarriedFiles out;
    Refuse refuse;
    ResultsReader reader(nal.name(), refuse);
    int systemRecords = 0;  // M records of the date seen so far, in the order 01, 02, 03
    std::string_view line;
    ResultRecord rec;
    while (nal.next(line)) {
        reader.read(line, nal.lineNo(), rec);
        if (rec.frame.dateKey != dateKey) continue;
        if (systemRecords == 3)
            throw CarryError(at(nal) + ": a second set of records dated " + std::to_string(dateKey) +
                             " (the results of that day are in the file twice)");
        switch (rec.frame.type) {
            case DiversionResult::type: {
                refuseOverflow(nal, rec, 0b1100);
                const DiversionResult d = rec.diversion();
                CarriedDiversionRecord::append(out.ald, d.divNumber, dateKey, d.divStorageUsedToDate,
                                               d.divStorageRemaining);
                ++out.diversions;
                break;
            }
            case ReservoirResult::type:  // the records of FLOWAC.ALR as they stand
                refuseOverflow(nal, rec, 1);
                out.alr += std::string(rec.line) + "\n";
                ++out.reservoirs;
                break;
            case SystemResult::type: {  // the records of FLOWAC.ALM as they stand
                const int due = SystemResult::storageRights1to5 + systemRecords;
                if (rec.frame.id != due)
                    throw CarryError(at(nal) + ": system record " + std::to_string(rec.frame.id) + "M where " +
                                     std::to_string(due) + "M is due");
                refuseOverflow(nal, rec, ~0u);
                out.alm += std::string(rec.line) + "\n";
                ++systemRecords;
                break;
            }
            default:
                break;
        }
    }
    reader.finish();
    if (systemRecords == 0 && out.diversions == 0 && out.reservoirs == 0)
        throw CarryError(nal.name() + ": no records dated " + std::to_string(dateKey));
    if (systemRecords < 3)
        throw CarryError(nal.name() + ": the records dated " + std::to_string(dateKey) +
                         " end before their three system records (99999901M to 99999903M)");
    return out;
}

void writeCarriedFiles(const CarriedFiles& files, const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw CarryError(folder + ": no such folder");
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::pair<std::string, const std::string*> targets[] = {
        {base + "FLOWAC.ALD", &files.ald}, {base + "FLOWAC.ALR", &files.alr}, {base + "FLOWAC.ALM", &files.alm}};
    for (const auto& [name, text] : targets)
        if (platform::fileExists(name))
            throw CarryError(name + ": exists already; it was left untouched and nothing was written");
    std::vector<std::string> written;
    auto fail = [&](const std::string& message) {
        for (const std::string& w : written) std::remove(w.c_str());
        throw CarryError(message);
    };
    for (const auto& [name, text] : targets) {
        std::FILE* f = std::fopen(name.c_str(), "wx");  // never an existing file
        if (!f) fail(name + ": cannot be created: " + std::strerror(errno));
        written.push_back(name);
        bool ok = std::fwrite(text->data(), 1, text->size(), f) == text->size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok) fail(name + ": cannot be written: " + std::strerror(errno));
    }
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: flowac-carry RESULTS DATEKEY FOLDER\n"
        "Writes FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM into FOLDER from the records of one day of a\n"
        "results file (FLOWAC.NAL), so that a run whose day 4 is that day starts from its totals.\n"
        "  RESULTS  the results file of an earlier run\n"
        "  DATEKEY  the date as year x 1000 + day of year (2011154 is day 154 of 2011)\n"
        "  FOLDER   where the three files go; none of them may exist there yet\n"
        "Exit status 0 when the three files are written, 1 on any error (nothing is written).\n";
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::string_view a : args)
        if (a == "--help" || a == "-h") {
            out << usage;
            return 0;
        }
    if (args.size() != 3) {
        err << "flowac-carry: expected RESULTS DATEKEY FOLDER\n" << usage;
        return 1;
    }
    try {
        const std::string dateText(args[1]);
        long long key = -1;
        if (!dateText.empty() && dateText.size() <= 8 &&
            dateText.find_first_not_of("0123456789") == std::string::npos)
            key = std::stoll(dateText);
        if (!validDateKey(key))
            throw CarryError("flowac-carry: date key \"" + dateText +
                             "\" is not year x 1000 + day of year (for example 2011154)");
        platform::InputFile nal = platform::InputFile::open(std::string(args[0]));
        CarriedFiles files = carriedFiles(nal, static_cast<int>(key));
        writeCarriedFiles(files, std::string(args[2]));
        out << "FLOWAC.ALD: " << files.diversions << " diversions, FLOWAC.ALR: " << files.reservoirs
            << " reservoirs, FLOWAC.ALM: 3 system records, dated " << key << "\n";
        return 0;
    } catch (const std::exception& e) {  // CarryError, records::ReadError, platform::FileError
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace carry
