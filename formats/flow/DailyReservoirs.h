// FLOWAC.HSR, the daily reservoir data: one record per reservoir and day, grouped by day in
// ascending date order and within a day by gauge number.
#pragma once

#include <string>
#include <string_view>

#include "formats/Definition.h"
#include "formats/Fields.h"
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

    static constexpr auto fields = std::tuple{
        field("resStationNo", &ReservoirDayRecord::resStationNo), field("flag", &ReservoirDayRecord::flag),
        field("dateKey", &ReservoirDayRecord::dateKey),           field("content", &ReservoirDayRecord::content),
        field("evaporation", &ReservoirDayRecord::evaporation),   field("precipitation", &ReservoirDayRecord::precipitation)};

    static ReservoirDayRecord from(const records::Record& r) { return fromRecord<ReservoirDayRecord>(r); }
    // As from(Record::load(read, line)) for a line of the plain kind; false for any other line,
    // `x` then unchanged.
    static bool fromPlain(std::string_view line, ReservoirDayRecord& x) {
        return fromPlainLine<ReservoirDayRecord, read>(line, x);
    }
    std::string line() const { return lineOf(*this); }
};

inline constexpr Definition dailyReservoirsDefinition{"FLOWAC.HSR", "reservoir", ReservoirDayRecord::layout,
                                                      namesOf<ReservoirDayRecord>};

}  // namespace formats::flow
