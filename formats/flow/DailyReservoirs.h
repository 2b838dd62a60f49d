// FLOWAC.HSR, the daily reservoir data: one record per reservoir and day, grouped by day in
// ascending date order and within a day by gauge number.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// Reservoir gauge, flag, date key, content (AF), evaporation, precipitation.
struct ReservoirDayRecord {
    static constexpr records::Layout layout{"I8,A1,I7,3F7.0"};
    static constexpr const records::Layout& read = layout;

    int resStationNo = 0;
    char flag = ' ';  // not used
    int dateKey = 0;
    double content = 0;
    float evaporation = 0, precipitation = 0;

    static ReservoirDayRecord from(const records::Record& r) {
        ReservoirDayRecord x;
        x.resStationNo = r.i(0);
        x.flag = r.a(1)[0];
        x.dateKey = r.i(2);
        x.content = r.d(3);
        x.evaporation = r.f(4);
        x.precipitation = r.f(5);
        return x;
    }
    // As from(Record::load(read, line)) for a line of the plain kind (records::readPlain); false
    // for any other line, `x` then unchanged.
    static bool fromPlain(std::string_view line, ReservoirDayRecord& x) {
        ReservoirDayRecord r;
        if (!records::readPlain<read>(line, r.resStationNo, r.flag, r.dateKey, r.content, r.evaporation,
                                      r.precipitation))
            return false;
        x = r;
        return true;
    }
    std::string line() const {
        return records::format(layout, resStationNo, flag, dateKey, content, evaporation, precipitation);
    }
};

inline constexpr Definition dailyReservoirsDefinition{"FLOWAC.HSR", "reservoir", ReservoirDayRecord::layout,
    "resStationNo flag dateKey content evaporation precipitation"};

}  // namespace formats::flow
