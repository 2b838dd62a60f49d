// FLOWAC.HSD, the daily diversions: one record per diversion and day, grouped by day in
// ascending date order and within a day by diversion number. A record holds nine values; only
// the first is read.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "formats/Fields.h"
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

    static constexpr auto fields =
        std::tuple{field("divNumber", &DiversionDayRecord::divNumber), field("flag", &DiversionDayRecord::flag),
                   field("dateKey", &DiversionDayRecord::dateKey), field("diversion", &DiversionDayRecord::diversion)};

    static DiversionDayRecord from(const records::Record& r) { return fromRecord<DiversionDayRecord>(r); }
    // As from(Record::load(read, line)) for a line of the plain kind; false for any other line,
    // `x` then unchanged.
    static bool fromPlain(std::string_view line, DiversionDayRecord& x) {
        return fromPlainLine<DiversionDayRecord, read>(line, x);
    }
    std::string line() const { return lineOf(*this); }
};

inline constexpr Definition dailyDiversionsDefinition{"FLOWAC.HSD", "diversion", DiversionDayRecord::layout,
                                                      namesOf<DiversionDayRecord>};

}  // namespace formats::flow
