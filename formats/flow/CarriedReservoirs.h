// FLOWAC.ALR, the carried-over reservoir file: one record per reservoir, in reservoir order,
// dated with day 4 of the run that reads it. Its records are the results file's R records
// (Results.h names this definition), of which a run reads the frame and the first value.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Fixed.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// The reservoir's gauge number, "R", date key, evaporation to date (AF), the day's evaporation
// and storage accrual (cfs), stored to date under its storage rights and the day's content (AF).
struct ReservoirRecord {
    static constexpr records::Layout layout{"I8, 'R', I7, 5F10.1"};
    // As a run reads FLOWAC.ALR: a number (not checked), a character not used, the date key and
    // the evaporation to date, without implied decimals.
    static constexpr records::Layout carried{"I8,A1,I7,F10.0"};
    static constexpr char type = 'R';
    static constexpr int firstValue = 2;  // field of the first value in `layout`

    int resStationNo = 0;
    int dateKey = 0;
    double reservoirEvapToDate = 0, reservoirEvapCfs = 0, reservoirAccrualCfs = 0, reservoirStoredTotal = 0,
           reservoirContent = 0;

    static constexpr auto fields = std::tuple{
        field("resStationNo", &ReservoirRecord::resStationNo),
        field("dateKey", &ReservoirRecord::dateKey),
        field("reservoirEvapToDate", &ReservoirRecord::reservoirEvapToDate),
        field("reservoirEvapCfs", &ReservoirRecord::reservoirEvapCfs),
        field("reservoirAccrualCfs", &ReservoirRecord::reservoirAccrualCfs),
        field("reservoirStoredTotal", &ReservoirRecord::reservoirStoredTotal),
        field("reservoirContent", &ReservoirRecord::reservoirContent),
    };

    // From a record read with `layout`.
    static ReservoirRecord from(const records::Record& r) { return fromRecord<ReservoirRecord>(r); }
    // The record from the values as the run holds them.
    static void append(std::string& out, int resStationNo, int dateKey, float reservoirEvapToDate,
                       float reservoirEvapCfs, float reservoirAccrualCfs, double reservoirStoredTotal,
                       double reservoirContent) {
        records::appendFixed<layout>(out, resStationNo, dateKey, reservoirEvapToDate, reservoirEvapCfs,
                                     reservoirAccrualCfs, reservoirStoredTotal, reservoirContent);
    }

    // What a run takes from a FLOWAC.ALR record read with `carried`.
    struct Carried {
        static constexpr const records::Layout& layout = carried;
        int number = 0, dateKey = 0;
        float reservoirEvapToDate = 0;
        static constexpr auto fields =
            std::tuple{field("number", &Carried::number), Letter{"type", type}, field("dateKey", &Carried::dateKey),
                       field("reservoirEvapToDate", &Carried::reservoirEvapToDate)};
    };
    static Carried carriedFrom(const records::Record& r) { return fromRecord<Carried>(r); }
};

inline constexpr Definition carriedReservoirsDefinition{"FLOWAC.ALR", "reservoir", ReservoirRecord::carried,
                                                        namesOf<ReservoirRecord::Carried>};

}  // namespace formats::flow
