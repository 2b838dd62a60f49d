#include "flowacct/driver/Driver.h"

#include <memory>
#include <optional>
#include <string>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/Control.h"
#include "flowacct/driver/Dialogue.h"
#include "flowacct/engine/Day.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/engine/StorageUse.h"
#include "flowacct/input/DailyFiles.h"
#include "flowacct/input/InputError.h"
#include "flowacct/input/Lists.h"
#include "flowacct/input/StorageTotals.h"
#include "flowacct/output/DailyReport.h"
#include "flowacct/output/Results.h"
#include "platform/Files.h"
#include "platform/RunDate.h"
#include "platform/Stop.h"
#include "records/Read.h"


namespace flowacct {

using network::State;

namespace {

// The thirteen files, opened together before anything is read.
struct RunFiles {
    platform::InputFile ind, dpl, flosys, flocan, rts, hsf, hsd, hsr, ald, alr, alm;
    std::unique_ptr<platform::OutputFile> rpt, nal;
};

// A file the run cannot start with: named on the console and on standard error.
[[noreturn]] void fileStop(platform::Console& console, const std::string& message) {
    console.line(message);
    platform::toStandardError(message);
    throw platform::Stop{1, false};
}

RunFiles openFiles(platform::Console& console) {
    struct Entry {
        const char* name;
        bool output;
    };
    constexpr Entry files[] = {{"FLOWAC.IND", false}, {"FLOWAC.RPT", true},  {"FLOWAC.DPL", false},
                               {"FLOSYS.IND", false}, {"FLOCAN.IND", false}, {"FLOWAC.RTS", false},
                               {"FLOWAC.HSF", false}, {"FLOWAC.HSD", false}, {"FLOWAC.HSR", false},
                               {"FLOWAC.ALD", false}, {"FLOWAC.ALR", false}, {"FLOWAC.ALM", false},
                               {"FLOWAC.NAL", true}};
    // Every file is checked before any is created, so a refused run leaves nothing behind.
    for (const Entry& f : files) {
        const bool there = platform::fileExists(f.name);
        if (!f.output && !there) fileStop(console, std::string(" FILE ") + f.name + " NOT FOUND");
        if (f.output && there) fileStop(console, std::string(" FILE ") + f.name + " ALREADY EXISTS");
    }
    try {
        using platform::InputFile;
        RunFiles r{InputFile::open("FLOWAC.IND"), InputFile::open("FLOWAC.DPL"), InputFile::open("FLOSYS.IND"),
                   InputFile::open("FLOCAN.IND"), InputFile::open("FLOWAC.RTS"), InputFile::open("FLOWAC.HSF"),
                   InputFile::open("FLOWAC.HSD"), InputFile::open("FLOWAC.HSR"), InputFile::open("FLOWAC.ALD"),
                   InputFile::open("FLOWAC.ALR"), InputFile::open("FLOWAC.ALM"), nullptr, nullptr};
        r.rpt = platform::OutputFile::create("FLOWAC.RPT");
        r.nal = platform::OutputFile::create("FLOWAC.NAL");
        return r;
    } catch (const platform::FileError& e) {
        fileStop(console, std::string(" ") + e.what());
    }
}

// The limits that only matter when at least one day is accounted (day 5 or later).
void checkAccountedRun(const State& s, ReportStreams& streams) {
    const network::RunControl& c = s.control;
    const char* ind = "FLOWAC.IND";
    if (c.rightCount < 1)
        input::refuseValue(streams, s, ind, "RIGHT COUNT (GROUP 1 VALUE 3)", c.rightCount,
                           "1 TO " + std::to_string(s.profile->rights) + " WHEN DAYS ARE ACCOUNTED");
    if (c.convergenceReach < 1 || c.convergenceReach > c.reachCount)
        input::refuseValue(streams, s, ind, "CONVERGENCE REACH (GROUP 1 VALUE 4)", c.convergenceReach,
                           "1 TO " + std::to_string(c.reachCount));
    // The decree percentage tables hold two blocks from 1864-06-01 and three from 1894-07-02.
    int halvern = 0, daske = 0;
    for (int i = 2; i <= c.rightCount; ++i) {
        if (s.rightDate(i) >= s.rightDate(i - 1)) continue;
        if (s.rightDate(i) == 18640601) ++halvern;
        if (s.rightDate(i) == 18940702) ++daske;
    }
    if (halvern > 2)
        input::refuseValue(streams, s, "FLOWAC.RTS", "THE NUMBER OF BLOCKS RESTARTING AT 18640601", halvern,
                           "AT MOST 2");
    if (daske > 3)
        input::refuseValue(streams, s, "FLOWAC.RTS", "THE NUMBER OF BLOCKS RESTARTING AT 18940702", daske,
                           "AT MOST 3");
    if (c.keyDiversionCount < s.profile->keyDiversions)
        input::refuseValue(streams, s, ind, "KEY DIVERSION COUNT (GROUP 1 VALUE 14)", c.keyDiversionCount,
                           std::to_string(s.profile->keyDiversions) + " WHEN DAYS ARE ACCOUNTED");
}

// Whether report stream entry e receives day s.day: streams 3 and 4 only the last days.
bool receivesDay(const State& s, int e) {
    if (e <= 0) return false;
    if (e == 3 || e == 4) return s.day > s.measuredDays - s.control.shortReportDays;
    return true;
}

void dayLoop(State& s, ReportStreams& streams, output::ResultsFile& results, const platform::Date& runDate) {
    for (s.day = 1; s.day <= s.lastDay; ++s.day) {
        engine::prepareDay(s, streams);
        if (s.day < 5) continue;  // lead-in days: lags and gain averages need earlier days
        engine::accountDay(s, streams);
        for (int k = 1; k <= network::cap::reportStreams; ++k) {
            const int e = s.reportStreams(k);
            if (!receivesDay(s, e)) continue;
            s.reportStream = e;
            output::writeDayPages(s, streams, runDate);
        }
        s.reportStream = s.reportStreams(1);
        if (engine::endOfDayStorageRule(s)) output::writeStorageNote(s, streams);
        s.reportStream = s.reportStreams(1);
        if (s.day <= s.measuredDays) results.appendDay(s);  // projected days write no results
    }
}

// Start-up in its order, the day loop and the end of the run.
void runStages(State& s, RunFiles& f, ReportStreams& streams, platform::Console& console,
               const platform::Date& runDate) {
    const network::RunControl& c = s.control;
    if (!readRunControl(s, f.ind)) {
        streams.flushAll();
        throw platform::Stop{1, true};  // the control file ends within group 1: no message
    }
    checkRunControl(s, streams);
    holdDialogue(s, console);
    readControlGroups(s, f.ind, streams, console);

    // The diversions' storage totals and the storage-right volumes start at 0 (the state is
    // created so); the season files set what the operator asked for.
    input::readSeasonTotals(s, f.flosys, f.flocan);

    input::readDiversionList(s, f.dpl, streams);
    input::readRights(s, f.rts, streams);
    input::writePartyListing(s, streams);
    if (c.rightsListing >= 2) {  // a listing-only run
        streams.flushAll();
        throw platform::Stop{0, true};
    }
    input::resolveKeyDiversions(s, streams);

    const input::FlowFileEnd flowEnd = input::readDailyFlows(s, f.hsf, streams);
    if (c.projectedDays >= 1 && s.measuredDays < 1)
        input::refuse(streams, s, f.hsf.name(), "NO COMPLETE DAY TO PROJECT FROM");
    if (s.measuredDays + c.projectedDays > network::cap::days)
        input::refuse(streams, s, "",
                      std::to_string(s.measuredDays) + " MEASURED DAYS IN FLOWAC.HSF AND " +
                          std::to_string(c.projectedDays) + " PROJECTED DAYS (GROUP 1 VALUE 18) EXCEED THE " +
                          std::to_string(network::cap::days) + " DAYS OF A PERIOD");
    s.firstProjectedDay = c.projectedDays >= 1 ? s.measuredDays + 1 : s.measuredDays;
    s.lastDay = s.measuredDays + c.projectedDays;
    setProjectedDates(s, flowEnd.year, flowEnd.dayOfYear);
    input::readDailyDiversions(s, f.hsd, streams);
    if (c.projectedDays >= 1 && s.lastDiversionDay < 1 && s.lastDay >= s.firstProjectedDay)
        input::refuse(streams, s, f.hsd.name(), "NO COMPLETE DAY TO PROJECT FROM");
    input::readDailyReservoirs(s, f.hsr, streams);
    input::fillProjectedDays(s);

    input::readCarriedTotals(s, f.ald, f.alr, f.alm, streams);

    if (s.lastDay >= 5) checkAccountedRun(s, streams);
    engine::clearGainHistory(s);
    output::ResultsFile results(*f.nal);
    dayLoop(s, streams, results, runDate);

    if (c.resultsListingLimit >= 1) results.writeListing(s, streams);
    streams.flushAll();
    f.nal->flush();
    throw platform::Stop{0, true};
}

void startAndRun(const network::Profile& profile, platform::Console& console) {
    RunFiles f = openFiles(console);
    const platform::Date runDate = platform::runDate();
    auto state = std::make_unique<State>(profile);  // the run-wide state, owned here
    State& s = *state;
    ReportStreams streams(std::move(f.rpt));
    s.reportStream = 2;  // until the control file names the streams
    try {
        runStages(s, f, streams, console, runDate);
    } catch (const records::ReadError& e) {
        stopRun(streams, s, input::readErrorMessage(e), false);
    }
}

}  // namespace

void setProjectedDates(State& s, int lastYear, int lastDayOfYear) {
    if (s.control.projectedDays < 1) return;
    const int yearLength = network::isLeapYear(lastYear) ? 366 : 365;
    int year = lastYear, doy = lastDayOfYear;
    for (int i = s.firstProjectedDay; i <= s.lastDay; ++i) {
        if (++doy > yearLength) {
            doy = 1;
            ++year;
        }
        s.yearOf(i) = year;
        s.dayOfYear(i) = doy;
        s.dateKey(i) = year * 1000 + doy;
    }
}

int run(const network::Profile& profile) {
    platform::Console console;
    return run(profile, console);
}

int run(const network::Profile& profile, platform::Console& console) {
    return platform::runProgram(console, profile.pauses, [&] { startAndRun(profile, console); });
}

}  // namespace flowacct
