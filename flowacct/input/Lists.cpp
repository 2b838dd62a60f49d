#include "flowacct/input/Lists.h"

#include <algorithm>
#include <string>

#include "flowacct/input/InputError.h"
#include "formats/flow/DiversionList.h"
#include "formats/flow/RightsFile.h"
#include "records/Layout.h"
#include "records/Read.h"

namespace flowacct::input {

using formats::flow::DiversionRecord;
using formats::flow::RightRecord;
using network::State;
using records::Layout;

namespace {

// The eight credit rights dated 1800-01-02: amount as read (a double) and diversion number.
constexpr int creditDate = 18000102;
struct CreditRightDef {
    double amount;
    int divNo;
};
constexpr CreditRightDef creditRights[8] = {{3.7, 13203760}, {2.25, 13204005}, {7.65, 13203000},
                                            {1.5, 13204060}, {0.3, 13204020},  {11.42, 13205622},
                                            {1.03, 13203760}, {2.55, 13206220}};

// The column of a value of a record, for the place of a problem.
template <class R>
Place fieldOf(const platform::InputFile& f, int value, bool lineInMessage) {
    return {f.name(), f.lineNo(), lineInMessage, R::layout.columnsOf(value)};
}

// Right i's values; a priority date beyond a whole number is refused (and taken as 0).
void storeRight(State& s, int i, const RightRecord& r, const platform::InputFile& rts, records::ProblemSink& sink) {
    const long long date = r.rightDate();
    if (date > 2147483647LL || date < -2147483647LL) {
        sink.error(valueRefusal(fieldOf<RightRecord>(rts, 0, false), "PRIORITY YEAR OF RIGHT " + std::to_string(i),
                                r.year, "-214748 TO 214747", -214748, 214747));
        s.rightDate(i) = 0;
    } else {
        s.rightDate(i) = static_cast<int>(date);
    }
    s.rightAmount(i) = r.rightAmount;
    s.rightDivNo(i) = r.rightDivNo;
    s.rightType(i) = r.rightType;
    s.rightVolumeLimit(i) = r.rightVolumeLimit;
    s.rightSeasonStart(i) = r.rightSeasonStart;
    s.rightSeasonEnd(i) = r.rightSeasonEnd;
}

// A right of the eight credit rights takes its slot (the build's profile permitting).
void linkCreditRight(State& s, int i) {
    if (!s.profile->hasCreditRights || s.rightDate(i) != creditDate) return;
    for (int c = 1; c <= 8; ++c)
        if (s.rightAmount(i) == creditRights[c - 1].amount && s.rightDivNo(i) == creditRights[c - 1].divNo)
            s.creditRight(c) = i;
}

// Right i linked to its diversion (0: an undefined right, which takes no part in the
// accounting); a right with a volume gets the next volume slot.
void linkToDiversion(State& s, int i, int& volumeRights, const platform::InputFile& rts,
                     records::ProblemSink& sink) {
    const int mid = s.rightDivNo(i) > 0 ? findDiversion(s, s.rightDivNo(i)) : 0;
    s.rightDiv(i) = mid;
    if (mid == 0) return;
    s.rightVolumeSlot(i) = 0;
    if (s.rightVolumeLimit(i) > 0) {
        if (volumeRights == network::cap::volumeRights) {
            records::Problem p = refusal(fieldOf<RightRecord>(rts, 7, true),
                                         "MORE THAN " + std::to_string(network::cap::volumeRights) +
                                             " RIGHTS WITH A VOLUME",
                                         records::Problem::Kind::valueOutOfRange);
            p.value = volumeRights + 1;  // the rights with a volume so far, this one included
            p.low = 0;
            p.high = network::cap::volumeRights;
            p.bounded = true;
            sink.error(std::move(p));
        } else {
            s.rightVolumeSlot(i) = ++volumeRights;
        }
    }
    s.divType(mid) = s.rightType(i);
}

}  // namespace

void readDiversionList(State& s, platform::InputFile& dpl, records::ProblemSink& sink) {
    const int count = s.control.diversionCount;
    const int expected = count + std::max(0, s.control.extraDiversionRecords);
    const int reaches = s.control.reachCount;
    records::Record r;
    for (int k = 1; k <= expected; ++k) {
        if (!readRecord(dpl, DiversionRecord::layout, r, sink)) {
            sink.error(endsEarly({dpl.name()}, k - 1, expected));
            return;
        }
        if (k > count) continue;  // an extra record: read and not used
        const DiversionRecord d = DiversionRecord::from(r);
        s.divNumber(k) = d.divNumber;
        s.divReach(k) = d.divReach;
        s.divType(k) = d.divType;
        s.divName(k) = d.divName;
        if (d.divReach < 0 || d.divReach > reaches) {
            sink.error(valueRefusal(fieldOf<DiversionRecord>(dpl, 1, true), "REACH OF THE DIVERSION", d.divReach,
                                    "0 TO " + std::to_string(reaches), 0, reaches));
            s.divReach(k) = 0;
        }
    }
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

void readRights(State& s, platform::InputFile& rts, records::ProblemSink& sink, ReadingReport& report) {
    const int count = s.control.rightCount;
    int volumeRights = 0;
    records::Record r;
    RightRecord right;
    for (int i = 1; i <= count; ++i) {
        if (!readRecordOf(rts, right, r, sink)) {
            sink.error(endsEarly({rts.name()}, i - 1, count));
            return;
        }
        storeRight(s, i, right, rts, sink);
        linkCreditRight(s, i);
        // A listed right needs a month of the year (one that is not is left out of the listing).
        bool listed = s.control.rightsListing >= 1;
        if (listed && (right.month < 1 || right.month > 12)) {
            sink.error(valueRefusal(fieldOf<RightRecord>(rts, 1, true), "PRIORITY MONTH", right.month, "1 TO 12", 1, 12));
            listed = false;
        }
        if (listed) report.listingRightBegins();
        linkToDiversion(s, i, volumeRights, rts, sink);
        if (listed) report.rightListed(s, i, right);
    }
}

void resolveKeyDiversions(State& s, ReadingReport& report) {
    for (int i = 1; i <= s.control.keyDiversionCount; ++i) {
        const int number = s.keyDiversion(i);
        int found = 0;
        for (int j = 1; j <= s.control.diversionCount && found == 0; ++j)
            if (s.divNumber(j) == number) found = j;
        if (found == 0) {
            report.keyDiversionNotFound(keyDiversionNotFound(number));
            found = s.control.diversionCount + 1;
        }
        s.keyDiversion(i) = found;
    }
}

}  // namespace flowacct::input
