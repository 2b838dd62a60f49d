#include "flowacct/driver/Control.h"

#include <algorithm>
#include <functional>
#include <string>

#include "flowacct/input/InputError.h"
#include "formats/flow/ControlFile.h"
#include "platform/Stop.h"
#include "records/Layout.h"
#include "records/Read.h"

namespace flowacct {

using formats::flow::IntegerGroup;
using formats::flow::ReachNameGroup;
using formats::flow::ReservoirNameGroup;
using formats::flow::RunControlRecord;
using input::Place;
using network::State;
using records::ProblemSink;

namespace {

constexpr const char* controlFile = "FLOWAC.IND";

std::string range(int lo, int hi) { return std::to_string(lo) + " TO " + std::to_string(hi); }

// Where value v (0-based) of the last line read is.
Place valueAt(const platform::InputFile& f, const records::Layout& line, int v) {
    return {controlFile, f.lineNo(), false, line.columnsOf(v)};
}

// A value of a group as a reader takes it: k (1-based in the group), the line's record, the
// value's index in the line and the line's layout.
using Take = std::function<void(int k, const records::Record& r, int v, const records::Layout& line)>;

// Reads a group of n values of Group's layout, perLine to a line (a group of none still takes
// one line). False when the file ends inside the group (refused). An unreadable line is reported
// and its values are not taken.
template <class Group>
bool readGroup(platform::InputFile& f, int group, int n, ProblemSink& sink, const Take& take) {
    int done = 0;
    do {
        std::string_view text;
        if (!f.next(text)) {
            sink.error(input::endsInGroup({controlFile}, group));
            return false;
        }
        const int here = std::min(Group::perLine, n - done);
        if (here <= 0) return true;
        const records::Layout line = Group::line(here);
        try {
            const records::Record r = records::Record::read(line, text, {f.name(), f.lineNo()});
            for (int v = 0; v < here; ++v) take(done + v + 1, r, v, line);
        } catch (const records::ReadError& e) {
            sink.error(input::unreadable(e));
        }
        done += here;
    } while (done < n);
    return true;
}

// A table of integers of one group; store gets each value with its place.
bool readTable(platform::InputFile& f, int group, int n, ProblemSink& sink,
               const std::function<void(int k, int value, const Place& at)>& store) {
    return readGroup<IntegerGroup>(f, group, n, sink, [&](int k, const records::Record& r, int v, const records::Layout& l) {
        store(k, r.i(v), valueAt(f, l, v));
    });
}

// A value of a table checked against lo..hi: a refused one is taken as the nearest of them.
int checked(ProblemSink& sink, const Place& at, const std::string& what, int v, int lo, int hi) {
    if (v >= lo && v <= hi) return v;
    sink.error(input::valueRefusal(at, what, v, range(lo, hi), lo, hi));
    return std::clamp(v, lo, hi);
}

}  // namespace

bool isFileStreamNumber(int n) { return n == 1 || (n >= 5 && n <= 8) || (n >= 10 && n <= 16); }

network::RunControl runControlOf(const RunControlRecord& r) {
    return {.diversionCount = r.diversionCount,
            .reachCount = r.reachCount,
            .rightCount = r.rightCount,
            .convergenceReach = r.convergenceReach,
            .routingPasses = r.routingPasses,
            .iterationTrace = r.iterationTrace,
            .reservoirCount = r.reservoirCount,
            .rightsListing = r.rightsListing,
            .extraDiversionRecords = r.extraDiversionRecords,
            .storageTableInterval = r.storageTableInterval,
            .storageRightCount = r.storageRightCount,
            .partyListing = r.partyListing,
            .fullDiversionTable = r.fullDiversionTable,
            .keyDiversionCount = r.keyDiversionCount,
            .flowStationCount = r.flowStationCount,
            .resultsListingLimit = r.resultsListingLimit,
            .projectedDays = r.projectedDays,
            .shortReportDays = r.shortReportDays};
}

bool readRunControl(State& s, platform::InputFile& ind, ProblemSink& sink) {
    // The first line is checked before the second is looked for, as the file is read.
    static constexpr records::Layout firstLine = RunControlRecord::layout.firstFields(16);
    std::string_view first, second;
    if (!ind.next(first)) return false;
    bool readable = true;
    try {
        records::Record::read(firstLine, first, {ind.name(), ind.lineNo()});
    } catch (const records::ReadError& e) {
        sink.error(input::unreadable(e));
        readable = false;
    }
    if (!ind.next(second)) return false;
    try {
        if (readable)
            s.control = runControlOf(
                RunControlRecord::from(records::Record::read(RunControlRecord::layout, {first, second},
                                                             {ind.name(), ind.lineNo() - 1})));
    } catch (const records::ReadError& e) {
        sink.error(input::unreadable(e));
    }
    return true;
}

bool checkRunControl(const State& s, ProblemSink& sink) {
    const network::Profile& p = *s.profile;
    const network::RunControl& c = s.control;
    struct Count {
        const char* what;
        int network::RunControl::*value;
        int valueNo;  // its place in group 1, from 1
        int limit;
    };
    using network::RunControl;
    const Count counts[] = {
        {"DIVERSION COUNT (GROUP 1 VALUE 1)", &RunControl::diversionCount, 1, p.diversions},
        // every reach needs a gauge number for the results file
        {"REACH COUNT (GROUP 1 VALUE 2)", &RunControl::reachCount, 2, std::min(p.reaches, p.gaugeNumbers)},
        {"RIGHT COUNT (GROUP 1 VALUE 3)", &RunControl::rightCount, 3, p.rights},
        {"RESERVOIR COUNT (GROUP 1 VALUE 7)", &RunControl::reservoirCount, 7, network::cap::reservoirs},
        {"STORAGE RIGHT COUNT (GROUP 1 VALUE 11)", &RunControl::storageRightCount, 11, p.storageRights},
        {"KEY DIVERSION COUNT (GROUP 1 VALUE 14)", &RunControl::keyDiversionCount, 14, p.keyDiversions},
        {"FLOW STATION COUNT (GROUP 1 VALUE 15)", &RunControl::flowStationCount, 15, p.flowStations},
    };
    bool fine = true;
    for (const Count& n : counts) {
        const int v = c.*n.value;
        if (v >= 0 && v <= n.limit) continue;
        const records::Layout::Columns at = RunControlRecord::layout.columnsOf(n.valueNo - 1);
        sink.error(input::valueRefusal({controlFile, 1 + at.line, false, at}, n.what, v, range(0, n.limit), 0, n.limit));
        fine = false;
    }
    return fine;
}

void readControlGroups(State& s, platform::InputFile& ind, ProblemSink& sink, ReportStreams& streams,
                       platform::Console& console) {
    const network::RunControl& c = s.control;
    const int reaches = c.reachCount;

    // Group 2: the report streams.
    if (!readTable(ind, 2, network::cap::reportStreams, sink, [&](int k, int v, const Place& at) {
            if (k == 1 && v <= 0)
                sink.error(input::valueRefusal(at, "FIRST REPORT STREAM (GROUP 2)", v,
                                               "A NUMBER ABOVE 0 (EVERY MESSAGE GOES TO IT)"));
            s.reportStreams(k) = v;
        }))
        return;
    for (int k = 1; k <= network::cap::reportStreams; ++k)
        if (isFileStreamNumber(s.reportStreams(k))) {
            sink.error(input::valueRefusal({controlFile, ind.lineNo(), false,
                                            IntegerGroup::layout.columnsOf((k - 1) % IntegerGroup::perLine)},
                                           "REPORT STREAM (GROUP 2)", s.reportStreams(k),
                                           "A NUMBER OTHER THAN 1, 5 TO 8 AND 10 TO 16"));
            s.reportStreams(k) = 0;
        }
    for (int k = 1; k <= network::cap::reportStreams; ++k) {
        const int n = s.reportStreams(k);
        if (n > 0 && n != 2 && !streams.collecting() && platform::fileExists(ReportStreams::fileName(n))) {
            records::Problem there = platform::existingFile(ReportStreams::fileName(n));
            console.line(there.message);
            try {
                streams.flushAll();
            } catch (const platform::FileError&) {
                platform::toStandardError(there.message);
                throw;
            }
            throw platform::stopOn(std::move(there));
        }
    }
    s.reportStream = s.reportStreams(1);

    auto reachTable = [&](const char* table, int group, int lo, network::Table<int, network::cap::reaches>& t) {
        const std::string what = std::string("REACH NUMBER IN ") + table + " (GROUP " + std::to_string(group) + ")";
        return readTable(ind, group, reaches, sink,
                         [&](int k, int v, const Place& at) { t(k) = checked(sink, at, what, v, lo, reaches); });
    };
    if (!reachTable("REACHDOWN", 3, 0, s.reachDown)) return;
    // The reaches below a reach must end at the bottom of the river: a reach that its own
    // outflow reaches again would send every walk down the river round for ever. (A walk that
    // runs into a loop further down is left to the check of a reach of that loop.)
    for (int r = 1; r <= reaches; ++r) {
        int below = s.reachDown(r);
        for (int steps = 0; below != 0 && steps <= reaches; below = s.reachDown(below), ++steps)
            if (below == r) {
                records::Problem loop = input::refusal(
                    {controlFile}, "REACH " + std::to_string(r) + " RECEIVES ITS OWN OUTFLOW AGAIN (GROUP 3, REACHDOWN)");
                loop.key = r;
                sink.error(std::move(loop));
                s.reachDown(r) = 0;  // the loop broken, for a reader that goes on
                break;
            }
    }
    if (!reachTable("REACHORDER", 4, 0, s.reachOrder)) return;
    if (!readTable(ind, 5, reaches, sink, [&](int k, int v, const Place& at) {
            s.reachRes(k) = checked(sink, at, "RESERVOIR NUMBER IN REACHRES (GROUP 5)", v, 0, c.reservoirCount);
        }))
        return;
    if (!readTable(ind, 6, reaches, sink, [&](int k, int v, const Place& at) {
            if (v > network::cap::gainDays) {
                sink.error(input::valueRefusal(at, "AVERAGING DAYS IN REACHAVGDAYS (GROUP 6)", v,
                                               "AT MOST " + std::to_string(network::cap::gainDays)));
                v = network::cap::gainDays;
            }
            s.reachAvgDays(k) = v;
        }))
        return;
    if (!readTable(ind, 7, reaches, sink, [&](int k, int v, const Place&) { s.reachKind(k) = v; })) return;
    if (!readTable(ind, 8, c.flowStationCount, sink, [&](int k, int v, const Place& at) {
            s.gaugedReach(k) =
                checked(sink, at, "REACH NUMBER IN GAUGEDREACH (GROUP 8)", v, 1, s.profile->gaugeNumbers);
        }))
        return;
    if (!readTable(ind, 9, reaches, sink, [&](int k, int v, const Place&) { s.reachFlowLag(k) = v; })) return;
    if (!readTable(ind, 10, reaches, sink, [&](int k, int v, const Place&) { s.reachDivLag(k) = v; })) return;
    if (!readTable(ind, 11, c.reservoirCount, sink, [&](int k, int v, const Place&) { s.resDayLag(k) = v; })) return;
    if (!readGroup<ReachNameGroup>(ind, 12, reaches, sink,
                                   [&](int k, const records::Record& r, int v, const records::Layout&) {
                                       s.reachName(k) = std::string(r.a(v));
                                   }))
        return;
    readGroup<ReservoirNameGroup>(ind, 13, c.reservoirCount, sink,
                                  [&](int k, const records::Record& r, int v, const records::Layout&) {
                                      s.resName(k) = std::string(r.a(v));
                                  });
}

}  // namespace flowacct
