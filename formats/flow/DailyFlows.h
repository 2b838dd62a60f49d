// FLOWAC.HSF, the daily gauge flows: one record per gauge and day, grouped by day in ascending
// date order and within a day by gauge number. A record holds nine flows; only the first is read.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "formats/Fields.h"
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

    static constexpr auto fields =
        std::tuple{field("gauge", &FlowRecord::gauge), field("flag", &FlowRecord::flag), field("year", &FlowRecord::year),
                   field("dayOfYear", &FlowRecord::dayOfYear), field("flow", &FlowRecord::flow)};

    int dateKey() const { return year * 1000 + dayOfYear; }
    static FlowRecord from(const records::Record& r) { return fromRecord<FlowRecord>(r); }
    // As from(Record::load(read, line)) for a line of the plain kind; false for any other line,
    // `x` then unchanged.
    static bool fromPlain(std::string_view line, FlowRecord& x) { return fromPlainLine<FlowRecord, read>(line, x); }
    std::string line() const { return lineOf(*this); }
};

inline constexpr Definition dailyFlowsDefinition{"FLOWAC.HSF", "flow", FlowRecord::layout, namesOf<FlowRecord>};

}  // namespace formats::flow
