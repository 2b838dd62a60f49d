// The re-run: the program's start-up and day loop (flowacct::runInMemory) on the run folder's
// files, with the report streams in memory and every take told; each measured day's results
// compared with the results file's day.
#include "Rerun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Driver.h"
#include "flowacct/driver/Period.h"
#include "flowacct/engine/Allocation.h"
#include "flowacct/output/Results.h"
#include "network/Profile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Problems.h"
#include "records/Read.h"

namespace view {

namespace {

using flowacct::engine::Take;
using flowacct::engine::TakeLimit;
using network::State;

// The results give a flow to a tenth of a cfs: a right that took within half of that of what it
// asked for took all it asked for.
constexpr double withinTheResults = 0.05;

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

// What a right's takes came to on a day.
struct TakesOfDay {
    bool told = false;
    double asked = 0;  // what it asked for at its first take
    double taken = 0;
    TakeLimit lastLimit = TakeLimit::none;  // the limit of its last take

    // It took what it asked for, within what the results show.
    bool served() const { return taken >= asked - withinTheResults; }
    // Short, but by a limit of its own (its volume, its storage right full), not the water.
    bool ownLimit() const { return lastLimit == TakeLimit::ownVolume || lastLimit == TakeLimit::storageRightFull; }
    // What priority allowed it: what it asked for when served, else what it took.
    double allowed() const { return served() ? asked : taken; }
};

// The season's rights and reaches from the re-run's days, each measured day's results checked
// against the results file's day.
class SeasonOfRerun final : public flowacct::PeriodObserver {
public:
    SeasonOfRerun(Season& season, const std::string& dir) : season_(season), dir_(dir) {
        for (std::size_t k = 0; k < season.records.size(); ++k) {
            auto [at, first] = resultsOfDay_.try_emplace(season.records[k].dateKey, k, k);
            at->second.second = k + 1;
        }
    }

    void rightTook(const Take& t) override {
        TakesOfDay& d = today_[static_cast<std::size_t>(t.right)];
        if (!d.told) d.asked = t.asked, d.told = true;
        d.taken += t.taken;
        d.lastLimit = t.limit;
    }

    void dayEnded(State& s, bool) override {
        if (s.day <= s.measuredDays) addDay(s);  // projected days are not in the results
        std::fill(today_.begin(), today_.end(), TakesOfDay{});
    }

    std::map<int, RightSeason> rights;  // the rights that take part, by their index

private:
    void addDay(const State& s) {
        const int key = s.dateKey(s.day);
        checkResults(s, key);
        if (rights.empty()) listRights(s);
        for (auto& [i, r] : rights) {
            if (!flowacct::engine::rightInSeason(s, i)) continue;
            ++r.daysInSeason;
            const TakesOfDay& d = today_[static_cast<std::size_t>(i)];
            if (d.served() || d.ownLimit()) {
                ++r.fullDays;
            } else {
                (d.taken > withinTheResults ? r.partDays : r.nothingDays) += 1;
                if (!r.firstShort) r.firstShort = key;
                r.lastShort = key;
            }
            const double allowed = d.allowed();
            constexpr double af = flowacct::engine::acreFeetPerCfsDay;
            r.takenAf += d.taken * af;
            r.entitledAf += allowed * af;
            if (r.type == 0) season_.divEntitled[r.divNumber][key] += allowed * af;
        }
        for (int r = 1; r <= std::min(s.control.reachCount, s.profile->reaches); ++r) {
            const int last = s.reachLastRight(r);
            ReachDay day;
            day.cut = (last >= 1 && last < s.control.rightCount) || flowacct::engine::reachExhausted(s, r);
            day.date = last >= 1 ? s.rightDate(last) : 0;
            season_.reachDays[r][key] = day;
        }
    }

    void listRights(const State& s) {
        for (int i = 1; i <= std::min(s.control.rightCount, s.profile->rights); ++i) {
            if (!flowacct::engine::takesPart(s, i)) continue;
            RightSeason& r = rights[i];
            r.right = i;
            r.date = s.rightDate(i);
            r.amount = s.rightAmount(i);
            r.divNumber = s.rightDivNo(i);
            r.type = s.rightType(i);
            r.reach = s.divReach(s.rightDiv(i));
        }
    }

    // The day's records as the run writes them against the results file's records of the day:
    // a re-run that differs is not the run of these results.
    void checkResults(const State& s, int key) const {
        const auto range = resultsOfDay_.find(key);
        if (range == resultsOfDay_.end()) return;
        const std::vector<ResultRecord> rerun = readResultsText(dir_ + " (re-run)", flowacct::output::dayRecords(s));
        const auto [first, end] = range->second;
        const std::string& file = season_.sources[static_cast<std::size_t>(season_.dayFrom.at(key))].file;
        auto refuse = [&](const std::string& what) {
            throw ViewError(dir_ + ": its re-run differs from " + file + " on " + isoDate(key) + ": " + what +
                            ": not the run of these results");
        };
        if (rerun.size() != end - first)
            refuse("the results hold " + std::to_string(end - first) + " records of the day, the re-run " +
                   std::to_string(rerun.size()));
        for (std::size_t k = 0; k < rerun.size(); ++k) {
            const ResultRecord& a = season_.records[first + k];
            const ResultRecord& b = rerun[k];
            const std::string name = std::to_string(b.id) + b.type;
            if (a.id != b.id || a.type != b.type)
                refuse("record " + std::to_string(k + 1) + " of the day is " + std::to_string(a.id) + a.type +
                       " in the results, " + name + " in the re-run");
            for (std::size_t v = 0; v < std::max(a.text.size(), b.text.size()); ++v) {
                const std::string x = v < a.text.size() ? a.text[v] : "", y = v < b.text.size() ? b.text[v] : "";
                if (x != y)
                    refuse("record " + name + ", value " + std::to_string(v + 1) + ": " + x + " in the results, " + y +
                           " in the re-run");
            }
        }
    }

    Season& season_;
    std::string dir_;
    std::map<int, std::pair<std::size_t, std::size_t>> resultsOfDay_;  // date key: its records in season_
    std::vector<TakesOfDay> today_ = std::vector<TakesOfDay>(network::cap::rights + 1);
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
    auto open = [&](std::string_view name) {
        try {
            return platform::InputFile::open(dir + "/" + std::string(name));
        } catch (const platform::FileError& e) {
            throw ViewError(std::string(e.what()) + " (the re-run needs the run's input files)");
        }
    };
    flowacct::InputFiles in = flowacct::InputFiles::opened(open);
    flowacct::ReportStreams streams;
    Answers a(answers);
    if (!a.in || !a.out) throw ViewError(dir + ": the re-run cannot set up its console");
    platform::Console console(a.in, a.out);
    s.reportStream = 2;
    SeasonOfRerun days(season, dir);
    records::CollectingSink problems;
    // A stop's message as the run gives it: the stop's own problem, else the first error the
    // readers found.
    auto stopped = [&](const records::Problem* stop) {
        if (!stop)
            for (const records::Problem& p : problems.problems())
                if (p.severity == records::Problem::Severity::Error) {
                    stop = &p;
                    break;
                }
        if (!stop) return ViewError(dir + ": the re-run of the accounting stopped");
        const std::string& m = stop->message;
        return ViewError(dir + ": the re-run of the accounting stopped: " +
                         m.substr(std::min(m.find_first_not_of(' '), m.size())));
    };
    try {
        const platform::Stop end = flowacct::runInMemory(s, in, streams, console, problems, days, {.everyTake = true});
        if (end.status != 0) throw stopped(end.problem ? &*end.problem : nullptr);
    } catch (const platform::Stop& stop) {
        if (stop.status == 0) throw ViewError(dir + ": the re-run of the accounting stopped before the day loop");
        throw stopped(stop.problem ? &*stop.problem : nullptr);
    } catch (const flowacct::engine::OutOfOrderRight& r) {
        throw ViewError(dir + "/FLOWAC.RTS: right dated " + std::to_string(r.date) + " follows " +
                        std::to_string(r.followingDate) + ": the rights are out of order");
    } catch (const records::ReadError& e) {
        throw ViewError(e.what());
    }
    std::set<int> rerunDays;
    for (const auto& [reach, reachDays] : season.reachDays)
        for (const auto& [key, day] : reachDays) rerunDays.insert(key);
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
    for (auto& [i, r] : days.rights) season.rights.push_back(r);
}

}  // namespace view

