#include "flowacct/driver/StartUp.h"

#include <string>

#include "flowacct/driver/Control.h"
#include "flowacct/driver/Dialogue.h"
#include "flowacct/input/DailyFiles.h"
#include "flowacct/input/InputError.h"
#include "flowacct/input/Lists.h"
#include "flowacct/input/StorageTotals.h"
#include "flowacct/output/Listings.h"
#include "flowacct/output/ReadingLines.h"
#include "network/Decrees.h"
#include "platform/Stop.h"

namespace flowacct {

using network::State;

// The limits that only matter when at least one day is accounted (day 5 or later).
void checkAccountedRun(const State& s, ReportStreams& streams) {
    const network::RunControl& c = s.control;
    const input::Place ind{"FLOWAC.IND"};
    if (c.rightCount < 1)
        input::refuse(streams, s,
                      input::valueRefusal(ind, "RIGHT COUNT (GROUP 1 VALUE 3)", c.rightCount,
                                          "1 TO " + std::to_string(s.profile->rights) + " WHEN DAYS ARE ACCOUNTED", 1,
                                          s.profile->rights));
    if (c.convergenceReach < 1 || c.convergenceReach > c.reachCount)
        input::refuse(streams, s,
                      input::valueRefusal(ind, "CONVERGENCE REACH (GROUP 1 VALUE 4)", c.convergenceReach,
                                          "1 TO " + std::to_string(c.reachCount), 1, c.reachCount));
    // The decree percentage tables cover two HALVERN blocks and three DASKE blocks.
    namespace decree = network::decree;
    int halvern = 0, daske = 0;
    for (int i = 2; i <= c.rightCount; ++i) {
        if (s.rightDate(i) >= s.rightDate(i - 1)) continue;
        if (s.rightDate(i) == decree::halvernDate) ++halvern;
        if (s.rightDate(i) == decree::daskeDate) ++daske;
    }
    const auto refuseBlocks = [&](int date, int blocks, int most) {
        input::refuse(streams, s,
                      input::valueRefusal({"FLOWAC.RTS"}, "THE NUMBER OF BLOCKS RESTARTING AT " + std::to_string(date),
                                          blocks, "AT MOST " + std::to_string(most), 0, most));
    };
    if (halvern > decree::halvernBlocks) refuseBlocks(decree::halvernDate, halvern, decree::halvernBlocks);
    if (daske > decree::daskeBlocks) refuseBlocks(decree::daskeDate, daske, decree::daskeBlocks);
    if (c.keyDiversionCount < s.profile->keyDiversions)
        input::refuse(streams, s,
                      input::valueRefusal(ind, "KEY DIVERSION COUNT (GROUP 1 VALUE 14)", c.keyDiversionCount,
                                          std::to_string(s.profile->keyDiversions) + " WHEN DAYS ARE ACCOUNTED",
                                          s.profile->keyDiversions, s.profile->keyDiversions));
}

void startUp(State& s, InputFiles& f, ReportStreams& streams, platform::Console& console) {
    input::RunStop sink(streams, s);  // every problem of the inputs stops the run
    startUp(s, f, streams, console, sink);
}

namespace {

// A period with projected days whose daily file holds no complete day.
records::Problem noDayToProjectFrom(const platform::InputFile& f) {
    records::Problem p =
        input::refusal({f.name(), f.lineNo()}, "NO COMPLETE DAY TO PROJECT FROM", records::Problem::Kind::fileEndsEarly);
    p.expectedCount = 1;
    return p;
}

// Passes every problem on, counting the errors (a sink that goes on may have heard of some).
struct Counted : records::ProblemSink {
    explicit Counted(records::ProblemSink& to) : to(to) {}
    void error(records::Problem p) override {
        ++errors;
        to.error(std::move(p));
    }
    void warning(records::Problem p) override { to.warning(std::move(p)); }
    records::ProblemSink& to;
    int errors = 0;
};

}  // namespace

void startUp(State& s, InputFiles& f, ReportStreams& streams, platform::Console& console, records::ProblemSink& to) {
    const network::RunControl& c = s.control;
    Counted sink(to);
    if (!readRunControl(s, f.ind, sink)) {
        streams.flushAll();
        records::Problem ends;  // the control file ends within group 1: a stop without a message
        ends.kind = records::Problem::Kind::fileEndsEarly;
        ends.file = f.ind.name();
        ends.line = f.ind.lineNo();
        ends.expectedCount = 1;
        ends.pause = true;
        throw platform::stopOn(std::move(ends));
    }
    // A count beyond the tables: the groups cannot be read (the run's sink has stopped already).
    if (!checkRunControl(s, sink)) throw platform::Stop{1, false};
    holdDialogue(s, console);
    readControlGroups(s, f.ind, sink, streams, console);
    // The other files are read against the control file's tables: not past a fault in them.
    if (sink.errors > 0) throw platform::Stop{1, false};

    // The diversions' storage totals and the storage-right volumes start at 0 (the state is
    // created so); the season files set what the operator asked for.
    input::readSeasonTotals(s, f.flosys, f.flocan, sink);

    input::readDiversionList(s, f.dpl, sink);
    output::ReadingLines told(streams, s, sink);  // what the readers tell, in the report
    input::readRights(s, f.rts, sink, told);
    output::writePartyListing(s, streams);
    if (c.rightsListing >= 2) {  // a listing-only run
        streams.flushAll();
        throw platform::Stop{0, true};
    }
    input::resolveKeyDiversions(s, told);

    // The flow file fixes the period; the projected days get their dates before the
    // diversions are read, since the season of a day decides how its diversions are read.
    const input::FlowFileEnd flowEnd = input::readDailyFlows(s, f.hsf, sink, told);
    if (c.projectedDays >= 1 && s.measuredDays < 1) input::refuse(streams, s, noDayToProjectFrom(f.hsf));
    if (s.measuredDays + c.projectedDays > network::cap::days) {
        // The days of FLOWAC.HSF with the projected days of the control file: placed in the flow file.
        records::Problem p = input::refusal(
            {f.hsf.name(), f.hsf.lineNo(), false, {}, false},
            std::to_string(s.measuredDays) + " MEASURED DAYS IN FLOWAC.HSF AND " + std::to_string(c.projectedDays) +
                " PROJECTED DAYS (GROUP 1 VALUE 18) EXCEED THE " + std::to_string(network::cap::days) +
                " DAYS OF A PERIOD",
            records::Problem::Kind::valueOutOfRange);
        p.value = s.measuredDays + c.projectedDays;
        p.low = 0;
        p.high = network::cap::days;
        p.bounded = true;
        input::refuse(streams, s, std::move(p));
    }
    s.firstProjectedDay = c.projectedDays >= 1 ? s.measuredDays + 1 : s.measuredDays;
    s.lastDay = s.measuredDays + c.projectedDays;
    setProjectedDates(s, flowEnd.year, flowEnd.dayOfYear);
    input::readDailyDiversions(s, f.hsd, sink, told);
    if (c.projectedDays >= 1 && s.lastDiversionDay < 1 && s.lastDay >= s.firstProjectedDay)
        input::refuse(streams, s, noDayToProjectFrom(f.hsd));
    input::readDailyReservoirs(s, f.hsr, sink, told);
    input::fillProjectedDays(s);

    // The totals the season files did not supply, as at the end of day 4.
    input::readCarriedTotals(s, f.ald, f.alr, f.alm, sink);
}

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

}  // namespace flowacct
