// FLOWAC.RTS, the water rights: one record per right, in priority order.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

struct RightRecord {
    static constexpr records::Layout layout{"I6,I2,I2,5X,F10.3,I10,2I5,F6.0,2I5"};
    static constexpr const records::Layout& read = layout;

    int year = 0, month = 0, day = 0;  // the priority date
    double rightAmount = 0;            // cfs, compared as read with the credit-right amounts
    int rightDivNo = 0;
    int unused = 0;                    // read and not used
    int rightType = 0;
    float rightVolumeLimit = 0;        // AF; 0 for a right limited by rate only
    int rightSeasonStart = 0, rightSeasonEnd = 0;  // non-leap days of year; both 0 or less: no season

    // year × 10000 + month × 100 + day, wide enough for any year the field holds.
    long long rightDate() const { return year * 10000LL + month * 100LL + day; }

    static RightRecord from(const records::Record& r) {
        RightRecord x;
        x.year = r.i(0);
        x.month = r.i(1);
        x.day = r.i(2);
        x.rightAmount = r.d(3);
        x.rightDivNo = r.i(4);
        x.unused = r.i(5);
        x.rightType = r.i(6);
        x.rightVolumeLimit = r.f(7);
        x.rightSeasonStart = r.i(8);
        x.rightSeasonEnd = r.i(9);
        return x;
    }
    // As from(Record::load(read, line)) for a line of the plain kind (records::readPlain); false
    // for any other line, `x` then unchanged.
    static bool fromPlain(std::string_view line, RightRecord& x) {
        RightRecord r;
        if (!records::readPlain<read>(line, r.year, r.month, r.day, r.rightAmount, r.rightDivNo, r.unused,
                                      r.rightType, r.rightVolumeLimit, r.rightSeasonStart, r.rightSeasonEnd))
            return false;
        x = r;
        return true;
    }
    std::string line() const {
        return records::format(layout, year, month, day, rightAmount, rightDivNo, unused, rightType, rightVolumeLimit,
                               rightSeasonStart, rightSeasonEnd);
    }
};

inline constexpr Definition rightsFileDefinition{"FLOWAC.RTS", "right", RightRecord::layout,
    "year month day rightAmount rightDivNo unused rightType rightVolumeLimit rightSeasonStart rightSeasonEnd"};

}  // namespace formats::flow
