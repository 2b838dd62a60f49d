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
#include "platform/Folders.h"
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
    // It asked for water that priority could give it (not only what its own limits left).
    bool askedWater() const { return asked > withinTheResults && !ownLimit(); }
    bool tookWater() const { return taken > withinTheResults; }
};

// The same right in two runs: the same place in the list, date, diversion, amount and type.
bool sameRight(const RightSeason& a, const RightSeason& b) {
    return a.right == b.right && a.date == b.date && a.divNumber == b.divNumber && a.amount == b.amount &&
           a.type == b.type;
}

// The season's rights and reaches from the re-run's days of one results file, each measured
// day's results checked against that file's day.
class SeasonOfRerun final : public flowacct::PeriodObserver {
public:
    SeasonOfRerun(Season& season, std::size_t source) : season_(season), source_(source) {
        const Source& src = season.sources[source];
        for (std::size_t k = 0; k < season.records.size(); ++k) {
            const int key = season.records[k].dateKey;
            if (season.dayFrom.at(key) != static_cast<int>(source)) continue;
            auto [at, first] = resultsOfDay_.try_emplace(key, &season.records[k], 0);
            ++at->second.second;
        }
        for (const ResultRecord& r : src.replacedRecords) {
            auto [at, first] = resultsOfDay_.try_emplace(r.dateKey, &r, 0);
            ++at->second.second;
        }
        dir_ = src.folder;
        file_ = src.file;
    }
    // A re-run without results (a season read from no file): every day counts.
    SeasonOfRerun(Season& season, const std::string& dir) : season_(season), source_(0), dir_(dir), alone_(true) {}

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
    std::set<int> accounted;            // the measured days the run accounts

private:
    void addDay(const State& s) {
        const int key = s.dateKey(s.day);
        accounted.insert(key);
        checkResults(s, key);
        if (rights.empty()) listRights(s);
        const auto from = season_.dayFrom.find(key);
        if (!alone_ && (from == season_.dayFrom.end() || from->second != static_cast<int>(source_)))
            return;  // a day that a later results file gives
        std::map<int, ReachDay> reaches;
        for (int r = 1; r <= std::min(s.control.reachCount, s.profile->reaches); ++r) {
            const int last = s.reachLastRight(r);
            ReachDay day;
            // A reach of kind 2 takes no part in the accounting: its flow of 0 is no cut.
            day.cut = (last >= 1 && last < s.control.rightCount) ||
                      (s.reachKind(r) != 2 && flowacct::engine::reachExhausted(s, r));
            day.date = last >= 1 ? s.rightDate(last) : 0;
            day.lastRight = last;
            season_.reachDays[r][key] = day;
            reaches[r] = day;
        }
        const bool call = key == season_.callDay;
        if (call) season_.callReaches = reaches;
        for (auto& [i, r] : rights) {
            const TakesOfDay& d = today_[static_cast<std::size_t>(i)];
            RightState state = RightState::inPriority;
            if (!flowacct::engine::rightInSeason(s, i)) {
                state = RightState::outOfSeason;
            } else {
                ++r.daysInSeason;
                if (d.tookWater() && (d.served() || d.ownLimit())) {
                    ++r.fullDays;
                } else if (d.askedWater()) {
                    state = d.tookWater() ? RightState::partSupplied : RightState::cut;
                    (d.tookWater() ? r.partDays : r.nothingDays) += 1;
                    if (!r.firstShort) r.firstShort = key;
                    r.lastShort = key;
                } else {
                    // Nothing asked: in priority unless its reach served only rights senior to it.
                    ++r.notAskingDays;
                    auto at = reaches.find(r.reach);
                    if (at != reaches.end() && at->second.cut && i > at->second.lastRight &&
                        r.date != at->second.date)
                        state = RightState::cut;
                }
                const double allowed = d.allowed();
                constexpr double af = flowacct::engine::acreFeetPerCfsDay;
                r.takenAf += d.taken * af;
                r.entitledAf += allowed * af;
                if (r.type == 0) season_.divEntitled[r.divNumber][key] += allowed * af;
            }
            if (call)
                season_.call.push_back({r.right, r.date, r.amount, r.divNumber, r.type, r.reach, d.asked, d.taken, state});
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
        const auto [first, count] = range->second;
        auto refuse = [&](const std::string& what) {
            throw ViewError(dir_ + ": its re-run differs from " + file_ + " on " + isoDate(key) + " (" +
                            std::to_string(key) + "): " + what + ": not the run of these results");
        };
        if (rerun.size() != count)
            refuse("the results hold " + std::to_string(count) + " records of the day, the re-run " +
                   std::to_string(rerun.size()));
        for (std::size_t k = 0; k < rerun.size(); ++k) {
            const ResultRecord& a = first[k];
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
    std::size_t source_;
    std::string dir_, file_;
    bool alone_ = false;
    // date key: the results file's records of the day (the first, and how many)
    std::map<int, std::pair<const ResultRecord*, std::size_t>> resultsOfDay_;
    std::vector<TakesOfDay> today_ = std::vector<TakesOfDay>(network::cap::rights + 1);
};

// The re-run's rights added to the season's: the same right's days and volumes summed.
void addRights(Season& season, const std::map<int, RightSeason>& rights) {
    for (const auto& [i, r] : rights) {
        auto same = std::find_if(season.rights.begin(), season.rights.end(),
                                 [&](const RightSeason& x) { return sameRight(x, r); });
        if (same == season.rights.end()) {
            season.rights.push_back(r);
            continue;
        }
        same->daysInSeason += r.daysInSeason;
        same->fullDays += r.fullDays;
        same->partDays += r.partDays;
        same->nothingDays += r.nothingDays;
        same->notAskingDays += r.notAskingDays;
        if (r.firstShort && (!same->firstShort || r.firstShort < same->firstShort)) same->firstShort = r.firstShort;
        same->lastShort = std::max(same->lastShort, r.lastShort);
        same->takenAf += r.takenAf;
        same->entitledAf += r.entitledAf;
    }
    std::stable_sort(season.rights.begin(), season.rights.end(),
                     [](const RightSeason& a, const RightSeason& b) { return a.right < b.right; });
}

// The run of `dir` re-run with `answers`, its days told to `days`.
void runAgain(const std::string& dir, const std::string& answers, const network::Profile& profile,
              flowacct::PeriodObserver& days) {
    auto state = std::make_unique<State>(profile);
    State& s = *state;
    auto open = [&](std::string_view name) {
        try {
            return platform::InputFile::open(platform::inFolder(dir, std::string(name)));
        } catch (const platform::FileError& e) {
            throw ViewError(std::string(e.what()) + " (the re-run needs the run's input files)");
        }
    };
    flowacct::InputFiles in = flowacct::InputFiles::opened(open);
    flowacct::ReportStreams streams;  // in memory: the run's own report streams are not looked at
    Answers a(answers);
    if (!a.in || !a.out) throw ViewError(dir + ": the re-run cannot set up its console");
    platform::Console console(a.in, a.out);
    s.reportStream = 2;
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
        throw ViewError(platform::inFolder(dir, "FLOWAC.RTS") + ": right dated " + std::to_string(r.date) + " follows " +
                        std::to_string(r.followingDate) + ": the rights are out of order");
    } catch (const records::ReadError& e) {
        throw ViewError(e.what());
    }
}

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

void rerun(Season& season, std::size_t source, const network::Profile& profile) {
    Source& src = season.sources.at(source);
    SeasonOfRerun days(season, source);
    runAgain(src.folder, src.answers, profile, days);
    if (days.accounted.empty()) throw ViewError(src.folder + ": the run accounts no measured day");
    const int first = *days.accounted.begin(), last = *days.accounted.rbegin();
    if (last < src.firstDay || first > src.lastDay)
        throw ViewError(src.folder + ": its run accounts " + isoDate(first) + " to " + isoDate(last) + ", days " +
                        src.file + " does not hold (" + isoDate(src.firstDay) + " to " + isoDate(src.lastDay) +
                        "): not the run of these results");
    src.rerun = true;
    src.rerunFirst = first;
    src.rerunLast = last;
    addRights(season, days.rights);
    season.rerun = std::all_of(season.sources.begin(), season.sources.end(), [](const Source& x) { return x.rerun; });
}

void rerun(Season& season, const std::string& dir, const std::string& answers, const network::Profile& profile) {
    if (season.sources.size() > 1) throw ViewError(dir + ": a season of several results files is re-run run by run");
    if (season.sources.size() == 1) {
        season.sources[0].folder = dir;
        season.sources[0].answers = answers;
        return rerun(season, 0, profile);
    }
    SeasonOfRerun days(season, dir);
    runAgain(dir, answers, profile, days);
    if (days.accounted.empty()) throw ViewError(dir + ": the run accounts no measured day");
    Source src;
    src.file = dir;
    src.folder = dir;
    src.answers = answers;
    src.rerun = true;
    src.firstDay = *days.accounted.begin();
    src.lastDay = *days.accounted.rbegin();
    src.rerunFirst = src.firstDay;
    src.rerunLast = src.lastDay;
    src.used.assign(days.accounted.begin(), days.accounted.end());
    season.sources.push_back(std::move(src));
    addRights(season, days.rights);
    season.rerun = true;
}

}  // namespace view
