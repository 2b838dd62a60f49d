// FLOWAC.ALM, the carried-over system file: the three system records of one day, dated (the
// third) with day 4 of the run that reads it. They are the results file's M records (Results.h
// names this definition): storage rights 1 to 5, storage rights 6 and 7 (the record ends after
// its two values; one in the legacy build), the five year-to-date totals.
#pragma once

#include <array>
#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Fixed.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// The record's number, "M", date key, up to five values (AF).
struct SystemRecord {
    static constexpr records::Layout layout{"I8,A1,I7,5F10.1"};
    static constexpr int maxValues = 5, firstValue = 3;
    // A record of n values (1 to 5): the columns after them are neither written nor read.
    static constexpr records::Layout withValues(int n) { return layout.firstFields(firstValue + n); }
    template <int N>
    static constexpr records::Layout layoutOf = layout.firstFields(firstValue + N);

    // The numbers of the three records, in file order.
    enum Number : int { storageRights1to5 = 99999901, storageRights6and7 = 99999902, yearTotals = 99999903 };
    static constexpr char type = 'M';

    int number = 0;
    int dateKey = 0;
    int values = 0;  // values the record holds
    std::array<double, maxValues> value{};

    // The values are named by the record's number (the archive's system table), not here.
    static constexpr auto fields = std::tuple{field("number", &SystemRecord::number), Letter{"type", type},
                                              field("dateKey", &SystemRecord::dateKey)};

    // From a record read with withValues(n).
    static SystemRecord from(const records::Record& r) {
        SystemRecord m = fromRecord<SystemRecord>(r);
        m.values = r.count() - firstValue;
        for (int k = 0; k < m.values; ++k) m.value[static_cast<std::size_t>(k)] = r.d(firstValue + k);
        return m;
    }
    // The record from the values as the run holds them (as many as it holds).
    template <class... V>
    static void append(std::string& out, Number number, int dateKey, const V&... values) {
        static_assert(sizeof...(V) >= 1 && sizeof...(V) <= maxValues);
        records::appendFixed<layoutOf<sizeof...(V)>>(out, static_cast<int>(number), type, dateKey, values...);
    }
};

inline constexpr Definition carriedSystemDefinition{"FLOWAC.ALM", "system", SystemRecord::layout,
                                                    namesOf<SystemRecord>};

}  // namespace formats::flow
