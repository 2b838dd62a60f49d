// FLOWAC.RTS, the water rights: one record per right, in priority order.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "formats/Fields.h"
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

    static constexpr auto fields = std::tuple{
        field("year", &RightRecord::year),
        field("month", &RightRecord::month),
        field("day", &RightRecord::day),
        field("rightAmount", &RightRecord::rightAmount),
        field("rightDivNo", &RightRecord::rightDivNo),
        field("unused", &RightRecord::unused),
        field("rightType", &RightRecord::rightType),
        field("rightVolumeLimit", &RightRecord::rightVolumeLimit),
        field("rightSeasonStart", &RightRecord::rightSeasonStart),
        field("rightSeasonEnd", &RightRecord::rightSeasonEnd),
    };

    static RightRecord from(const records::Record& r) { return fromRecord<RightRecord>(r); }
    // As from(Record::load(read, line)) for a line of the plain kind; false for any other line,
    // `x` then unchanged.
    static bool fromPlain(std::string_view line, RightRecord& x) { return fromPlainLine<RightRecord, read>(line, x); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr Definition rightsFileDefinition{"FLOWAC.RTS", "right", RightRecord::layout, namesOf<RightRecord>};

}  // namespace formats::flow
