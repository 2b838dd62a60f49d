#include "flowacct/input/StorageTotals.h"

#include <functional>

#include "flowacct/input/InputError.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace flowacct::input {

using network::State;
using records::Layout;

namespace {

// Season files: values of ten columns, eight to a line; a line holds only the values it needs.
constexpr Layout seasonLine[8] = {"F10.1",    "2F10.1", "3F10.1", "4F10.1",
                                  "5F10.1", "6F10.1", "7F10.1", "8F10.1"};

constexpr Layout carriedDiversion{"I8, A1, I7, 2F10.0"};  // the third value is not read
constexpr Layout carriedReservoir{"I8, A1, I7, F10.0"};
constexpr Layout carriedSystem[6] = {"I8, A1, I7",          "I8, A1, I7, F10.1",    "I8, A1, I7, 2F10.1",
                                     "I8, A1, I7, 3F10.1", "I8, A1, I7, 4F10.1", "I8, A1, I7, 5F10.1"};

constexpr Layout aldWrongDay{"'1RESERVOIR STORAGE VALUES FOR DIVERSION', I10, ' WRONG DAY'"};
constexpr Layout alrWrongDay{"'1RESERVOIR STORAGE AND EVAPORATION VALUES FOR RESERVOIR', I10, ' WR0NG DAY'"};
constexpr Layout almWrongDay{"'1MISC DATA NUMBER,', I10, ' WRONG DAY'"};

// A group of n values, eight to a line, starting on a new line (a group of 0 still takes a
// line); each value is handed to `take` with its number 1..n. The file ending early leaves the
// rest as they are.
void readGroup(platform::InputFile& f, int n, const std::function<void(int, const records::Record&, int)>& take) {
    int done = 0;
    do {
        std::string_view line;
        if (!f.next(line)) return;
        const int here = std::min(8, n - done);
        if (here <= 0) return;
        records::Record r = records::Record::read(seasonLine[here - 1], line, {f.name(), f.lineNo()});
        for (int v = 0; v < here; ++v) take(done + v + 1, r, v);
        done += here;
    } while (done < n);
}

}  // namespace

void readSeasonTotals(State& s, platform::InputFile& flosys, platform::InputFile& flocan) {
    if (s.readSystemTotals) {
        readGroup(flosys, s.control.reservoirCount,
                  [&](int k, const records::Record& r, int v) { s.reservoirEvapToDate(k) = r.f(v); });
        readGroup(flosys, 5, [&](int k, const records::Record& r, int v) { s.yearToDate(k) = r.d(v); });
        readGroup(flosys, s.control.storageRightCount,
                  [&](int k, const records::Record& r, int v) { s.storageRightStored(k) = r.d(v); });
    }
    if (s.readCanalTotals)
        readGroup(flocan, s.control.diversionCount,
                  [&](int k, const records::Record& r, int v) { s.divStorageRemaining(k) = r.f(v); });
}

void readCarriedTotals(State& s, platform::InputFile& ald, platform::InputFile& alr, platform::InputFile& alm,
                       ReportStreams& streams) {
    const int day4 = s.dateKey(4);
    records::Record r;
    if (!s.readCanalTotals) {
        bool pending = false;
        for (int k = 1; k <= s.control.diversionCount; ++k) {
            if (!pending) {
                if (!ald.read(carriedDiversion, r)) break;  // the remaining diversions keep 0
                if (r.i(2) != day4) stopRun(streams, s, records::format(aldWrongDay, r.i(0)), false);
            }
            if (r.i(0) == s.divNumber(k)) {
                s.divStorageUsedToDate(k) = r.f(3);
                s.divStorageRemaining(k) = r.f(4);
                pending = false;
            } else {  // the record waits for a later diversion
                s.divStorageUsedToDate(k) = 0;
                s.divStorageRemaining(k) = 0;
                pending = true;
            }
        }
        for (int k = 1; k <= s.control.reservoirCount; ++k) {
            if (!alr.read(carriedReservoir, r)) break;
            s.reservoirEvapToDate(k) = r.f(3);
            if (r.i(2) != day4) stopRun(streams, s, records::format(alrWrongDay, r.i(0)), false);
        }
    }
    if (!s.readSystemTotals) {
        if (!alm.read(carriedSystem[5], r)) return;  // an empty file: nothing carried over
        for (int a = 1; a <= 5; ++a) s.storageRightStored(a) = r.d(2 + a);
        int held = 1;
        const int second = s.profile->secondSystemRecordValues;  // storage rights 6.. it carries
        if (alm.read(carriedSystem[second], r)) {
            ++held;
            for (int a = 1; a <= second; ++a) s.storageRightStored(5 + a) = r.d(2 + a);
            if (alm.read(carriedSystem[5], r)) {
                ++held;
                for (int t = 1; t <= 5; ++t) s.yearToDate(t) = r.d(2 + t);
                if (r.i(2) != day4) stopRun(streams, s, records::format(almWrongDay, r.i(0)), false);
            }
        }
        if (held < 3)
            refuse(streams, s, alm.name(),
                   "THE FILE HOLDS " + std::to_string(held) + " RECORDS, THE THIRD (YEAR-TO-DATE TOTALS) IS MISSING");
    }
}

}  // namespace flowacct::input
