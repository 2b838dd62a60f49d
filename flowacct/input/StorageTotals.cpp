/*
 * Fills the running totals in State, either from the season files or from the files carried over
 * from an earlier run. The flags readSystemTotals and readCanalTotals choose the source for each
 * part, so calling both readers with the same flags fills each part from one source. Season values
 * are known only by their place in a group, while carried diversions are matched by number.
 * Problems go to a sink, and reading goes on if it returns; the overloads taking ReportStreams
 * supply a RunStop instead.
 */
#include "flowacct/input/StorageTotals.h"

#include <functional>

#include "flowacct/input/InputError.h"
#include "formats/flow/CanalTotals.h"
#include "formats/flow/CarriedDiversions.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "formats/flow/SystemTotals.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace flowacct::input {

using network::State;
using records::Layout;
using namespace formats::flow;

namespace {

// A group of n values, TotalsLine::perLine to a line, starting on a new line (a group of 0
// still takes a line); each value is handed to `take` with its number 1..n. The file ending
// early leaves the rest as they are.
void readGroup(platform::InputFile& f, int n, records::ProblemSink& sink,
               const std::function<void(int, const records::Record&, int)>& take) {
    int done = 0;
    records::Record r;
    do {
        std::string_view line;
        // The line is taken before the count is looked at: a group of 0 must use up its line, or
        // the next group would start one line early.
        if (!f.next(line)) return;
        const int here = std::min(TotalsLine::perLine, n - done);
        if (here <= 0) return;
        try {
            // The whole line is loaded before any value is handed on, so a line refused here sets
            // nothing.
            r.load(TotalsLine::line(here), line, {f.name(), f.lineNo()});
            for (int v = 0; v < here; ++v) take(done + v + 1, r, v);
        } catch (const records::ReadError& e) {
            sink.error(unreadable(e));
        }
        // An unreadable line still counts its values, so those on later lines keep their numbers.
        done += here;
    } while (done < n);
}

}  // namespace

void readSeasonTotals(State& s, platform::InputFile& flosys, platform::InputFile& flocan, records::ProblemSink& sink) {
    if (s.readSystemTotals) {
        // The three groups follow each other without a mark between them; only the counts tell
        // where one ends, so this order must stay.
        readGroup(flosys, s.control.reservoirCount, sink,
                  [&](int k, const records::Record& r, int v) { s.reservoirEvapToDate(k) = r.f(v); });
        readGroup(flosys, yearToDateTotals, sink,
                  [&](int k, const records::Record& r, int v) { s.yearToDate(k) = r.d(v); });
        readGroup(flosys, s.control.storageRightCount, sink,
                  [&](int k, const records::Record& r, int v) { s.storageRightStored(k) = r.d(v); });
    }
    if (s.readCanalTotals)
        readGroup(flocan, s.control.diversionCount, sink,
                  [&](int k, const records::Record& r, int v) { s.divStorageRemaining(k) = r.f(v); });
}

void readSeasonTotals(State& s, platform::InputFile& flosys, platform::InputFile& flocan, ReportStreams& streams) {
    RunStop stop(streams, s);
    readSeasonTotals(s, flosys, flocan, stop);
}

void readCarriedTotals(State& s, platform::InputFile& ald, platform::InputFile& alr, platform::InputFile& alm,
                       records::ProblemSink& sink) {
    const int day4 = s.dateKey(4);
    records::Record r;
    if (!s.readCanalTotals) {
        // True while the record in d waits for its diversion. With diversions 1, 2, 3 in the list
        // and records for 1 and 3, diversion 2 gets 0 and record 3 waits one turn. This needs the
        // file in list order: a record that matches no later diversion waits to the end, and the
        // rest get 0.
        bool pending = false;
        CarriedDiversionRecord d;
        for (int k = 1; k <= s.control.diversionCount; ++k) {
            if (!pending) {
                if (!readRecord(ald, CarriedDiversionRecord::read, r, sink)) break;  // the remaining diversions keep 0
                d = CarriedDiversionRecord::from(r);
                // Checked once, when the record is read. If the sink returns, the values are still
                // used.
                if (d.dateKey != day4) sink.error(carriedWrongDay(ald, CarriedFile::diversions, d.divNumber, d.dateKey, day4));
            }
            if (d.divNumber == s.divNumber(k)) {
                s.divStorageUsedToDate(k) = d.divStorageUsedToDate;
                s.divStorageRemaining(k) = d.divStorageRemaining;
                pending = false;
            } else {  // the record waits for a later diversion
                s.divStorageUsedToDate(k) = 0;
                s.divStorageRemaining(k) = 0;
                pending = true;
            }
        }
        for (int k = 1; k <= s.control.reservoirCount; ++k) {
            if (!readRecord(alr, ReservoirRecord::carried, r, sink)) break;
            const ReservoirRecord::Carried v = ReservoirRecord::carriedFrom(r);
            // Reservoirs are matched by position in the file; the number in the record serves only
            // the message.
            s.reservoirEvapToDate(k) = v.reservoirEvapToDate;
            if (v.dateKey != day4) sink.error(carriedWrongDay(alr, CarriedFile::reservoirs, v.number, v.dateKey, day4));
        }
    }
    if (!s.readSystemTotals) {
        static constexpr Layout whole = SystemRecord::layout;
        if (!readRecord(alm, whole, r, sink)) return;  // an empty file: nothing carried over
        SystemRecord m = SystemRecord::from(r);
        for (int a = 1; a <= 5; ++a) s.storageRightStored(a) = m.value[a - 1];
        int held = 1;
        // The profile sets the width of the second record, so it needs its own layout.
        const int second = s.profile->secondSystemRecordValues;  // storage rights 6.. it carries
        if (readRecord(alm, SystemRecord::withValues(second), r, sink)) {
            ++held;
            m = SystemRecord::from(r);
            for (int a = 1; a <= second; ++a) s.storageRightStored(5 + a) = m.value[a - 1];
            if (readRecord(alm, whole, r, sink)) {
                ++held;
                m = SystemRecord::from(r);
                for (int t = 1; t <= 5; ++t) s.yearToDate(t) = m.value[t - 1];
                if (m.dateKey != day4) sink.error(carriedWrongDay(alm, CarriedFile::system, m.number, m.dateKey, day4));
            }
        }
        // Reached with held at 1 or 2 when a later record is missing; an empty file has already
        // returned without a problem.
        if (held < 3)
            sink.error(systemRecordsMissing(alm, held));
    }
}

void readCarriedTotals(State& s, platform::InputFile& ald, platform::InputFile& alr, platform::InputFile& alm,
                       ReportStreams& streams) {
    RunStop stop(streams, s);
    readCarriedTotals(s, ald, alr, alm, stop);
}

}  // namespace flowacct::input
