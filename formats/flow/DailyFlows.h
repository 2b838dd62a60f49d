// FLOWAC.HSF, the daily gauge flows: one record per gauge and day, grouped by day in ascending
// date order and within a day by gauge number. A record holds nine flows; only the first is read.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// Gauge, flag, year, day of year, flow (cfs).
struct FlowRecord {
    static constexpr records::Layout layout{"I8,A1,I4,I3,9F7.0"};
    static constexpr records::Layout read = layout.firstFields(5);  // the eight further flows are not read

    int gauge = 0;
    char flag = ' ';  // not used
    int year = 0, dayOfYear = 0;
    float flow = 0;

    int dateKey() const { return year * 1000 + dayOfYear; }
    static FlowRecord from(const records::Record& r) {
        FlowRecord x;
        x.gauge = r.i(0);
        x.flag = r.a(1)[0];
        x.year = r.i(2);
        x.dayOfYear = r.i(3);
        x.flow = r.f(4);
        return x;
    }
    // As from(Record::load(read, line)) for a line of the plain kind (records::readPlain); false
    // for any other line, `x` then unchanged.
    static bool fromPlain(std::string_view line, FlowRecord& x) {
        FlowRecord r;
        if (!records::readPlain<read>(line, r.gauge, r.flag, r.year, r.dayOfYear, r.flow)) return false;
        x = r;
        return true;
    }
    std::string line() const { return records::format(layout, gauge, flag, year, dayOfYear, flow); }
};

inline constexpr Definition dailyFlowsDefinition{"FLOWAC.HSF", "flow", FlowRecord::layout,
                                                 "gauge flag year dayOfYear flow"};

}  // namespace formats::flow
