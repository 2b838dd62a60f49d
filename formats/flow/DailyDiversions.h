// FLOWAC.HSD, the daily diversions: one record per diversion and day, grouped by day in
// ascending date order and within a day by diversion number. A record holds nine values; only
// the first is read.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// Diversion number, flag, date key, diversion (cfs).
struct DiversionDayRecord {
    static constexpr records::Layout layout{"I8,A1,I7,9F7.0"};
    static constexpr records::Layout read = layout.firstFields(4);  // the eight further values are not read

    int divNumber = 0;
    char flag = ' ';  // not used
    int dateKey = 0;
    float diversion = 0;

    static DiversionDayRecord from(const records::Record& r) {
        DiversionDayRecord x;
        x.divNumber = r.i(0);
        x.flag = r.a(1)[0];
        x.dateKey = r.i(2);
        x.diversion = r.f(3);
        return x;
    }
    // As from(Record::load(read, line)) for a line of the plain kind (records::readPlain); false
    // for any other line, `x` then unchanged.
    static bool fromPlain(std::string_view line, DiversionDayRecord& x) {
        DiversionDayRecord r;
        if (!records::readPlain<read>(line, r.divNumber, r.flag, r.dateKey, r.diversion)) return false;
        x = r;
        return true;
    }
    std::string line() const { return records::format(layout, divNumber, flag, dateKey, diversion); }
};

inline constexpr Definition dailyDiversionsDefinition{"FLOWAC.HSD", "diversion", DiversionDayRecord::layout,
                                                      "divNumber flag dateKey diversion"};

}  // namespace formats::flow
