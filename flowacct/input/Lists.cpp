#include "flowacct/input/Lists.h"

#include <string>

#include "flowacct/input/InputError.h"
#include "records/Layout.h"
#include "records/Read.h"

namespace flowacct::input {

using network::State;
using records::Layout;

namespace {

// Diversion record: number, reach, type, name.
constexpr Layout diversionRecord{"2I10, I3, 2X, 4A4"};
// Right record: year, month, day, amount, diversion number, (unused), type, volume, season.
constexpr Layout rightRecord{"I6, I2, I2, 5X, F10.3, I10, 2I5, F6.0, 2I5"};

// Rights listing.
constexpr Layout rightsHeading{"10X, ' ORDER', 1X, 'PARTY OR CANAL', 12X, 'DATE', 10X, 'CFS', 10X, 'REACH'"};
constexpr Layout rightLine{"10X, I4, 3X, 4A4, 7X, A3, I3, ',', I4, 1X, F10.3, 4X, 6A4"};
constexpr Layout undefinedRightLine{"10X, I4, 26X, A3, I3, ',', I4, 1X, F10.3, 4X, 'UNDEFINED'"};

// Party listing.
constexpr Layout partyHeading{"12X, 'NUMBER', 4X, 'PARTY OR CANAL', 10X, 'YR-MO-DY', 9X, 'CFS', 3X, 'REACH'"};
constexpr Layout partyLine{"10X, I10, 2X, 4A4, 6X, I10, 2X, F10.3, 3X, 6A4"};
constexpr Layout partyTotalLine{"22X, 'TOTAL', 29X, F10.3"};

constexpr Layout keyNotFound{"' NO DIVERSION NUMBER FOUND FOR', I10"};

constexpr const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The eight credit rights dated 1800-01-02: amount as read (a double) and diversion number.
constexpr int creditDate = 18000102;
struct CreditRightDef {
    double amount;
    int divNo;
};
constexpr CreditRightDef creditRights[8] = {{3.7, 13203760}, {2.25, 13204005}, {7.65, 13203000},
                                            {1.5, 13204060}, {0.3, 13204020},  {11.42, 13205622},
                                            {1.03, 13203760}, {2.55, 13206220}};

void headingBlock(ReportStreams& streams, int stream, const Layout& heading) {
    streams.write(stream, "1\n\n\n");
    streams.line(stream, heading);
    streams.write(stream, "\n");
}

std::string name16(const records::Record& r, int first) {
    std::string n;
    for (int k = first; k < first + 4; ++k) n += r.a(k);
    return n;
}

}  // namespace

const char* monthName(int month) { return months[month - 1]; }

void readDiversionList(State& s, platform::InputFile& dpl, ReportStreams& streams) {
    const int count = s.control.diversionCount;
    records::Record r;
    for (int k = 1; k <= count; ++k) {
        if (!dpl.read(diversionRecord, r))
            refuse(streams, s, dpl.name(),
                   "THE FILE ENDS AFTER " + std::to_string(k - 1) + " RECORDS, " + std::to_string(count) + " EXPECTED");
        s.divNumber(k) = r.i(0);
        s.divReach(k) = r.i(1);
        s.divType(k) = r.i(2);
        s.divName(k) = name16(r, 3);
        if (s.divReach(k) < 1 || s.divReach(k) > s.control.reachCount)
            refuseValue(streams, s, dpl.name() + " LINE " + std::to_string(dpl.lineNo()), "REACH OF THE DIVERSION",
                        s.divReach(k), "1 TO " + std::to_string(s.control.reachCount));
    }
    // Extra records: read (so an unreadable one stops the run) and not used.
    for (int e = 1; e <= s.control.extraDiversionRecords; ++e)
        if (!dpl.read(diversionRecord, r)) break;
}

int findDiversion(const State& s, int number) {
    int lo = 1, hi = s.control.diversionCount + 1;
    for (;;) {
        int mid = (lo + hi) / 2;
        int at = mid <= s.control.diversionCount ? s.divNumber(mid) : 0;
        if (at == number) return mid;
        if (number < at) {
            if (mid == hi) return 0;
            hi = mid;
        } else {
            if (mid == lo) return 0;
            lo = mid;
        }
    }
}

void readRights(State& s, platform::InputFile& rts, ReportStreams& streams) {
    const int count = s.control.rightCount;
    const bool listing = s.control.rightsListing >= 1;
    int lineCounter = 74;
    int volumeRights = 0;
    records::Record r;
    for (int i = 1; i <= count; ++i) {
        if (!rts.read(rightRecord, r))
            refuse(streams, s, rts.name(),
                   "THE FILE ENDS AFTER " + std::to_string(i - 1) + " RECORDS, " + std::to_string(count) + " EXPECTED");
        const int year = r.i(0), month = r.i(1), dayOfMonth = r.i(2);
        const long long date = year * 10000LL + month * 100LL + dayOfMonth;
        if (date > 2147483647LL || date < -2147483647LL)  // beyond a priority date's whole number
            refuseValue(streams, s, rts.name(), "PRIORITY YEAR OF RIGHT " + std::to_string(i), year,
                        "-214748 TO 214747");
        s.rightDate(i) = static_cast<int>(date);
        s.rightAmount(i) = r.d(3);
        s.rightDivNo(i) = r.i(4);
        s.rightType(i) = r.i(6);
        s.rightVolumeLimit(i) = r.f(7);
        s.rightSeasonStart(i) = r.i(8);
        s.rightSeasonEnd(i) = r.i(9);

        if (s.profile->hasCreditRights && s.rightDate(i) == creditDate)
            for (int c = 1; c <= 8; ++c)
                if (s.rightAmount(i) == creditRights[c - 1].amount && s.rightDivNo(i) == creditRights[c - 1].divNo)
                    s.creditRight(c) = i;

        if (listing) {
            if (month < 1 || month > 12)
                refuseValue(streams, s, rts.name() + " LINE " + std::to_string(rts.lineNo()), "PRIORITY MONTH", month,
                            "1 TO 12");
            if (++lineCounter > 74) {
                headingBlock(streams, s.reportStream, rightsHeading);
                lineCounter = 0;
            }
        }

        int mid = s.rightDivNo(i) > 0 ? findDiversion(s, s.rightDivNo(i)) : 0;
        if (mid == 0) {  // undefined right: takes no part in the accounting
            s.rightDiv(i) = 0;
            if (listing)
                streams.line(s.reportStream, undefinedRightLine, i, monthName(month), dayOfMonth, year,
                             s.rightAmount(i));
            continue;
        }
        s.rightDiv(i) = mid;
        s.rightVolumeSlot(i) = 0;
        if (s.rightVolumeLimit(i) > 0) {
            if (++volumeRights > network::cap::volumeRights)
                refuse(streams, s, rts.name() + " LINE " + std::to_string(rts.lineNo()),
                       "MORE THAN " + std::to_string(network::cap::volumeRights) + " RIGHTS WITH A VOLUME");
            s.rightVolumeSlot(i) = volumeRights;
        }
        if (listing)
            streams.line(s.reportStream, rightLine, i, s.divName(mid), monthName(month), dayOfMonth, year,
                         s.rightAmount(i), s.reachName(s.divReach(mid)));
        s.divType(mid) = s.rightType(i);
    }
}

void writePartyListing(State& s, ReportStreams& streams) {
    if (s.control.partyListing < 1) return;
    const int out = s.reportStream;
    headingBlock(streams, out, partyHeading);
    int lineCounter = 9;
    for (int k = 1; k <= s.control.diversionCount; ++k) {
        float total = 0;
        int rights = 0;
        for (int j = 1; j <= s.control.rightCount; ++j) {
            if (s.rightDiv(j) != k) continue;
            ++rights;
            if (++lineCounter >= 82) {
                headingBlock(streams, out, partyHeading);
                lineCounter = 9;
            }
            if (rights == 1) {
                ++lineCounter;
                streams.write(out, " \n");
            }
            streams.line(out, partyLine, s.divNumber(k), s.divName(k), s.rightDate(j), s.rightAmount(j),
                         s.reachName(s.divReach(k)));
            total = static_cast<float>(total + s.rightAmount(j));
        }
        if (total > 0 && rights > 1) {
            ++lineCounter;
            streams.line(out, partyTotalLine, total);
        }
        if (lineCounter >= 74) {
            headingBlock(streams, out, partyHeading);
            lineCounter = 9;
        }
    }
}

void resolveKeyDiversions(State& s, ReportStreams& streams) {
    for (int i = 1; i <= s.control.keyDiversionCount; ++i) {
        const int number = s.keyDiversion(i);
        int found = 0;
        for (int j = 1; j <= s.control.diversionCount && found == 0; ++j)
            if (s.divNumber(j) == number) found = j;
        if (found == 0) {
            streams.line(s.reportStream, keyNotFound, number);
            found = s.control.diversionCount + 1;
        }
        s.keyDiversion(i) = found;
    }
}

}  // namespace flowacct::input
