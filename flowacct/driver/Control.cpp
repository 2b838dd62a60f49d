#include "flowacct/driver/Control.h"

#include <functional>
#include <string>

#include "flowacct/input/InputError.h"
#include "platform/Stop.h"
#include "records/Layout.h"
#include "records/Read.h"

namespace flowacct {

using input::refuse;
using input::refuseValue;
using network::State;
using records::Layout;

namespace {

constexpr const char* controlFile = "FLOWAC.IND";

// A group of integers: 16 to a line; a line holds only the values it needs.
constexpr Layout intLine[16] = {"I5",    "2I5",   "3I5",   "4I5",   "5I5",   "6I5",   "7I5",   "8I5",
                                "9I5",   "10I5",  "11I5",  "12I5",  "13I5",  "14I5",  "15I5",  "16I5"};
constexpr Layout reachNameLine[3] = {"A24", "2A24", "3A24"};
constexpr Layout resNameLine[5] = {"A16", "2A16", "3A16", "4A16", "5A16"};

std::string range(int lo, int hi) { return std::to_string(lo) + " TO " + std::to_string(hi); }

// Reads a group of n values laid out perLine to a line (a group of 0 still takes one line).
// The file ending inside the group is refused.
void readGroup(platform::InputFile& f, int group, int n, int perLine, const Layout* layouts, const State& s,
               ReportStreams& streams, const std::function<void(int, const records::Record&, int)>& take) {
    int done = 0;
    do {
        std::string_view line;
        if (!f.next(line)) refuse(streams, s, controlFile, "THE FILE ENDS IN GROUP " + std::to_string(group));
        const int here = std::min(perLine, n - done);
        if (here <= 0) return;
        records::Record r = records::Record::read(layouts[here - 1], line, {f.name(), f.lineNo()});
        for (int v = 0; v < here; ++v) take(done + v + 1, r, v);
        done += here;
    } while (done < n);
}

// A table of integers of one group, each value checked by `check`.
void readTable(platform::InputFile& f, int group, int n, State& s, ReportStreams& streams,
               const std::function<void(int, int)>& store) {
    readGroup(f, group, n, 16, intLine, s, streams,
              [&](int k, const records::Record& r, int v) { store(k, r.i(v)); });
}

}  // namespace

bool isFileStreamNumber(int n) { return n == 1 || (n >= 5 && n <= 8) || (n >= 10 && n <= 16); }

bool readRunControl(State& s, platform::InputFile& ind) {
    std::string_view line;
    if (!ind.next(line)) return false;
    records::Record first = records::Record::read(intLine[15], line, {ind.name(), ind.lineNo()});
    if (!ind.next(line)) return false;
    records::Record second = records::Record::read(intLine[2], line, {ind.name(), ind.lineNo()});
    network::RunControl& c = s.control;
    int* values[19] = {&c.diversionCount,   &c.reachCount,          &c.rightCount,         &c.convergenceReach,
                       &c.routingPasses,    &c.iterationTrace,      &c.reservoirCount,     &c.rightsListing,
                       &c.extraDiversionRecords, &c.storageTableInterval, &c.storageRightCount, &c.partyListing,
                       &c.fullDiversionTable, &c.keyDiversionCount, &c.flowStationCount,   &c.unused16,
                       &c.resultsListingLimit, &c.projectedDays,    &c.shortReportDays};
    for (int v = 0; v < 16; ++v) *values[v] = first.i(v);
    for (int v = 0; v < 3; ++v) *values[16 + v] = second.i(v);
    return true;
}

void checkRunControl(const State& s, ReportStreams& streams) {
    const network::Profile& p = *s.profile;
    const network::RunControl& c = s.control;
    struct Count {
        const char* what;
        int value, limit;
    };
    const Count counts[] = {
        {"DIVERSION COUNT (GROUP 1 VALUE 1)", c.diversionCount, p.diversions},
        // every reach needs a gauge number for the results file
        {"REACH COUNT (GROUP 1 VALUE 2)", c.reachCount, std::min(p.reaches, p.gaugeNumbers)},
        {"RIGHT COUNT (GROUP 1 VALUE 3)", c.rightCount, p.rights},
        {"RESERVOIR COUNT (GROUP 1 VALUE 7)", c.reservoirCount, network::cap::reservoirs},
        {"STORAGE RIGHT COUNT (GROUP 1 VALUE 11)", c.storageRightCount, p.storageRights},
        {"KEY DIVERSION COUNT (GROUP 1 VALUE 14)", c.keyDiversionCount, p.keyDiversions},
        {"FLOW STATION COUNT (GROUP 1 VALUE 15)", c.flowStationCount, p.flowStations},
    };
    for (const Count& n : counts)
        if (n.value < 0 || n.value > n.limit) refuseValue(streams, s, controlFile, n.what, n.value, range(0, n.limit));
}

void readControlGroups(State& s, platform::InputFile& ind, ReportStreams& streams, platform::Console& console) {
    const network::RunControl& c = s.control;
    const int reaches = c.reachCount;

    // Group 2: the report streams.
    readTable(ind, 2, network::cap::reportStreams, s, streams, [&](int k, int v) { s.reportStreams(k) = v; });
    if (s.reportStreams(1) <= 0)
        refuseValue(streams, s, controlFile, "FIRST REPORT STREAM (GROUP 2)", s.reportStreams(1),
                    "A NUMBER ABOVE 0 (EVERY MESSAGE GOES TO IT)");
    for (int k = 1; k <= network::cap::reportStreams; ++k)
        if (isFileStreamNumber(s.reportStreams(k)))
            refuseValue(streams, s, controlFile, "REPORT STREAM (GROUP 2)", s.reportStreams(k),
                        "A NUMBER OTHER THAN 1, 5 TO 8 AND 10 TO 16");
    for (int k = 1; k <= network::cap::reportStreams; ++k) {
        const int n = s.reportStreams(k);
        if (n > 0 && n != 2 && platform::fileExists(ReportStreams::fileName(n))) {
            const std::string m = " FILE " + ReportStreams::fileName(n) + " ALREADY EXISTS";
            console.line(m);
            platform::toStandardError(m);
            streams.flushAll();
            throw platform::Stop{1, false};
        }
    }
    s.reportStream = s.reportStreams(1);

    auto reachNumber = [&](const char* table, int group, int lo, int hi, network::Table<int, network::cap::reaches>& t) {
        readTable(ind, group, reaches, s, streams, [&, table, group, lo, hi](int k, int v) {
            if (v < lo || v > hi)
                refuseValue(streams, s, controlFile,
                            std::string("REACH NUMBER IN ") + table + " (GROUP " + std::to_string(group) + ")", v,
                            range(lo, hi));
            t(k) = v;
        });
    };
    reachNumber("REACHDOWN", 3, 0, reaches, s.reachDown);
    // The reaches below a reach must end at the bottom of the river: a reach that its own
    // outflow reaches again would send every walk down the river round for ever. (A walk that
    // runs into a loop further down is left to the check of a reach of that loop.)
    for (int r = 1; r <= reaches; ++r) {
        int below = s.reachDown(r);
        for (int steps = 0; below != 0 && steps <= reaches; below = s.reachDown(below), ++steps)
            if (below == r)
                input::refuse(streams, s, controlFile,
                              "REACH " + std::to_string(r) + " RECEIVES ITS OWN OUTFLOW AGAIN (GROUP 3, REACHDOWN)");
    }
    reachNumber("REACHORDER", 4, 0, reaches, s.reachOrder);
    readTable(ind, 5, reaches, s, streams, [&](int k, int v) {
        if (v < 0 || v > c.reservoirCount)
            refuseValue(streams, s, controlFile, "RESERVOIR NUMBER IN REACHRES (GROUP 5)", v,
                        range(0, c.reservoirCount));
        s.reachRes(k) = v;
    });
    readTable(ind, 6, reaches, s, streams, [&](int k, int v) {
        if (v > network::cap::gainDays)
            refuseValue(streams, s, controlFile, "AVERAGING DAYS IN REACHAVGDAYS (GROUP 6)", v,
                        "AT MOST " + std::to_string(network::cap::gainDays));
        s.reachAvgDays(k) = v;
    });
    readTable(ind, 7, reaches, s, streams, [&](int k, int v) { s.reachKind(k) = v; });
    readTable(ind, 8, c.flowStationCount, s, streams, [&](int k, int v) {
        if (v < 1 || v > s.profile->gaugeNumbers)
            refuseValue(streams, s, controlFile, "REACH NUMBER IN GAUGEDREACH (GROUP 8)", v,
                        range(1, s.profile->gaugeNumbers));
        s.gaugedReach(k) = v;
    });
    readTable(ind, 9, reaches, s, streams, [&](int k, int v) { s.reachFlowLag(k) = v; });
    readTable(ind, 10, reaches, s, streams, [&](int k, int v) { s.reachDivLag(k) = v; });
    readTable(ind, 11, c.reservoirCount, s, streams, [&](int k, int v) { s.resDayLag(k) = v; });
    readGroup(ind, 12, reaches, 3, reachNameLine, s, streams,
              [&](int k, const records::Record& r, int v) { s.reachName(k) = std::string(r.a(v)); });
    readGroup(ind, 13, c.reservoirCount, 5, resNameLine, s, streams,
              [&](int k, const records::Record& r, int v) { s.resName(k) = std::string(r.a(v)); });
}

}  // namespace flowacct
