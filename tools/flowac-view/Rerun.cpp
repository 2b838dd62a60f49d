// The re-run: the program's start-up and day loop on the run folder's files, with the report
// streams in memory and the allocation telling every take (its trace kept on).
#include "Rerun.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <memory>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/StartUp.h"
#include "flowacct/engine/Allocation.h"
#include "flowacct/engine/Day.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/engine/StorageUse.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Read.h"

namespace view {

namespace {

using network::State;

// The takes of a day in the order the allocation told them: the right and its diversion's
// unsupplied flow after the take.
class Takes : public flowacct::engine::AllocationReport {
public:
    explicit Takes(State& s) : s_(s) {}
    void rightAllocated(const flowacct::engine::RightTake& take) override { told.push_back(take); }
    // A repeated pass changes nothing: its takes are all 0.
    void passRepeated(std::span<const flowacct::engine::RightTake>) override {}
    void groupGaveUp(int, int) override {}
    // The allocation turns its trace off after a group that gave up; the re-run keeps it on.
    void traceSwitched(bool on) override {
        if (!on) s_.control.iterationTrace = 1;
    }
    std::vector<flowacct::engine::RightTake> told;

private:
    State& s_;
};

constexpr double afPerCfsDay = 1.9835;
constexpr float tolerance = 0.05f;

// Console input from text, output to a scratch file that no one reads: two files of the
// system's temporary folder, removed again (the C library's tmpfile writes to the root of the
// drive on Windows, where a user may not).
struct Answers {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    std::string inPath, outPath;
    explicit Answers(const std::string& text) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        for (int n = 0; n < 1000 && !out; ++n) {
            const std::string stem =
                (dir / ("flowac-view-" + std::to_string(std::random_device{}()) + "-" + std::to_string(n))).string();
            if (std::filesystem::exists(stem + ".in", ec) || std::filesystem::exists(stem + ".out", ec)) continue;
            inPath = stem + ".in";
            outPath = stem + ".out";
            in = std::fopen(inPath.c_str(), "w+b");
            out = std::fopen(outPath.c_str(), "w+b");
        }
        if (in) {
            std::fwrite(text.data(), 1, text.size(), in);
            std::rewind(in);
        }
    }
    ~Answers() {
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        std::error_code ec;
        if (!inPath.empty()) std::filesystem::remove(inPath, ec);
        if (!outPath.empty()) std::filesystem::remove(outPath, ec);
    }
};

}  // namespace

std::string answersOf(const std::string& dir) {
    const std::string path = dir + "/answers";
    if (!platform::fileExists(path)) return "N\n";
    platform::InputFile f = platform::InputFile::open(path);
    std::string text;
    std::string_view line;
    while (f.next(line)) text += std::string(line) + "\n";
    return text;
}

void rerun(Season& season, const std::string& dir, const std::string& answers, const network::Profile& profile) {
    auto state = std::make_unique<State>(profile);
    State& s = *state;
    auto open = [&](const char* name) {
        try {
            return platform::InputFile::open(dir + "/" + name);
        } catch (const platform::FileError& e) {
            throw ViewError(std::string(e.what()) + " (the re-run needs the run's input files)");
        }
    };
    flowacct::InputFiles in{open("FLOWAC.IND"), open("FLOWAC.DPL"), open("FLOSYS.IND"), open("FLOCAN.IND"),
                            open("FLOWAC.RTS"), open("FLOWAC.HSF"), open("FLOWAC.HSD"), open("FLOWAC.HSR"),
                            open("FLOWAC.ALD"), open("FLOWAC.ALR"), open("FLOWAC.ALM")};
    flowacct::ReportStreams streams;
    Answers a(answers);
    if (!a.in || !a.out) throw ViewError(dir + ": the re-run cannot set up its console");
    platform::Console console(a.in, a.out);
    s.reportStream = 2;
    Takes takes(s);
    std::vector<double> taken(network::cap::rights + 1), first(network::cap::rights + 1);
    std::vector<char> told(network::cap::rights + 1);
    std::vector<float> unsupplied(network::cap::diversionSlots + 1);
    std::map<int, RightSeason> rights;
    std::vector<char> credit(network::cap::rights + 1);
    try {
        flowacct::startUp(s, in, streams, console);
        if (s.lastDay >= 5) flowacct::checkAccountedRun(s, streams);
        flowacct::engine::clearGainHistory(s);
        const int rightCount = std::min(s.control.rightCount, s.profile->rights);
        for (int i = 1; i <= rightCount; ++i) {
            // A right whose diversion is not in the list, or has no reach, takes no part.
            if (s.rightDiv(i) < 1 || s.divReach(s.rightDiv(i)) < 1) continue;
            RightSeason& r = rights[i];
            r.right = i;
            r.date = s.rightDate(i);
            r.amount = s.rightAmount(i);
            r.divNumber = s.rightDivNo(i);
            r.type = s.rightType(i);
            r.reach = s.divReach(s.rightDiv(i));
        }
        if (s.profile->hasReturnCredits)
            for (int c = 1; c <= network::cap::creditRights; ++c)
                if (s.creditRight(c) >= 1 && s.creditRight(c) <= network::cap::rights)
                    credit[static_cast<std::size_t>(s.creditRight(c))] = 1;
        s.control.iterationTrace = 1;  // every take told
        for (s.day = 1; s.day <= s.lastDay; ++s.day) {
            flowacct::engine::prepareDay(s);
            if (s.day < 5) continue;
            takes.told.clear();
            try {
                flowacct::engine::accountDay(s, takes);
            } catch (const flowacct::engine::OutOfOrderRight& r) {
                throw ViewError(dir + "/FLOWAC.RTS: right dated " + std::to_string(r.date) + " follows " +
                                std::to_string(r.followingDate) + ": the rights are out of order");
            }
            flowacct::engine::endOfDayStorageRule(s);
            if (s.day > s.measuredDays) continue;  // projected days are not in the results
            const int key = s.dateKey(s.day);
            // Each take from the fall of its diversion's unsupplied flow, which starts the day
            // at the day's diversion (key diversion 33's supplied through 26's rights).
            const int divs = std::min(s.control.diversionCount, s.profile->diversions);
            for (int d = 1; d <= divs; ++d) unsupplied[static_cast<std::size_t>(d)] = s.divCfs(d);
            if (s.profile->keyTransfer33to26 && s.k(26) >= 1 && s.k(33) >= 1) {
                unsupplied[static_cast<std::size_t>(s.k(26))] += s.divCfs(s.k(33));
                unsupplied[static_cast<std::size_t>(s.k(33))] = 0;
            }
            std::fill(taken.begin(), taken.end(), 0.0);
            std::fill(told.begin(), told.end(), 0);
            for (const flowacct::engine::RightTake& t : takes.told) {
                const auto i = static_cast<std::size_t>(t.right);
                float& left = unsupplied[static_cast<std::size_t>(s.rightDiv(t.right))];
                if (!told[i]) first[i] = left, told[i] = 1;
                taken[i] += left - t.storageFlow;
                left = t.storageFlow;
            }
            for (auto& [i, r] : rights) {
                const int dv = s.rightDiv(i);
                const int lag = r.reach < 1 ? 0 : s.reachDivLag(r.reach);
                if (!flowacct::engine::inSeason(s.rightSeasonStart(i), s.rightSeasonEnd(i),
                                                network::nonLeapDayOfYear(s, s.day + lag)))
                    continue;
                ++r.daysInSeason;
                const auto k = static_cast<std::size_t>(i);
                // A credit right's amount is the day's return credit, not its decree.
                double demand = credit[k] ? taken[k] + s.availableCfs(i) : r.amount;
                if (r.type == 0) demand = std::min(demand, static_cast<double>(told[k] ? first[k] : unsupplied[static_cast<std::size_t>(dv)]));
                const bool served = taken[k] >= demand - tolerance;
                // A limit of the right's own (its volume reached, its storage right filled) is no cut.
                const int slot = s.rightVolumeSlot(i);
                const bool ownLimit =
                    (r.type == 0 && slot >= 1 && s.volumeUsed(slot) >= s.rightVolumeLimit(i) - 0.1f) ||
                    (r.type > 0 && r.type <= s.control.storageRightCount &&
                     s.storageRightStored(r.type) >= s.storageRightAmount(r.type) - 0.1);
                const bool full = served || ownLimit;
                const double allowed = served ? demand : taken[k];
                if (full) {
                    ++r.fullDays;
                } else {
                    (taken[k] > tolerance ? r.partDays : r.nothingDays) += 1;
                    if (!r.firstShort) r.firstShort = key;
                    r.lastShort = key;
                }
                r.takenAf += taken[k] * afPerCfsDay;
                r.entitledAf += allowed * afPerCfsDay;
                if (r.type == 0) season.divEntitled[r.divNumber][key] += allowed * afPerCfsDay;
            }
            for (int r = 1; r <= std::min(s.control.reachCount, s.profile->reaches); ++r) {
                const int last = s.reachLastRight(r);
                ReachDay day;
                day.cut = (last >= 1 && last < s.control.rightCount) || s.reachRemainingNaturalFlow(r) <= 0.1f;
                day.date = last >= 1 ? s.rightDate(last) : 0;
                season.reachDays[r][key] = day;
            }
        }
    } catch (const platform::Stop& stop) {
        // The stop's message is the last line the run wrote to its report.
        const std::string report = streams.text(s.reportStream > 0 ? s.reportStream : 2);
        std::string last;
        for (std::size_t at = 0, end; at < report.size(); at = end + 1) {
            end = report.find('\n', at);
            if (end == std::string::npos) end = report.size();
            std::string l = report.substr(at, end - at);
            if (l.find_first_not_of(" 01") != std::string::npos) last = l;
        }
        const auto a = last.find_first_not_of(" 1");
        throw ViewError(dir + ": the re-run of the accounting stopped" +
                        (stop.status == 0 ? std::string(" before the day loop")
                                          : a == std::string::npos ? std::string() : ": " + last.substr(a)));
    } catch (const records::ReadError& e) {
        throw ViewError(e.what());
    }
    std::set<int> rerunDays;
    for (const auto& [reach, days] : season.reachDays)
        for (const auto& [key, day] : days) rerunDays.insert(key);
    if (rerunDays.empty()) throw ViewError(dir + ": the run accounts no measured day");
    const std::set<int> resultDays(season.days.begin(), season.days.end());
    if (!season.days.empty() && !resultDays.count(*rerunDays.begin()) && !resultDays.count(*rerunDays.rbegin()))
        throw ViewError(dir + ": its run accounts " + isoDate(*rerunDays.begin()) + " to " + isoDate(*rerunDays.rbegin()) +
                        ", days the results files do not hold: not the run of these results");
    season.rerun = true;
    season.rerunFolder = dir;
    season.rerunFirst = *rerunDays.begin();
    season.rerunLast = *rerunDays.rbegin();
    season.rights.clear();
    for (auto& [i, r] : rights) season.rights.push_back(r);
}

}  // namespace view
