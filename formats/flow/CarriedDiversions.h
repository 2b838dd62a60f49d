// FLOWAC.ALD, the carried-over diversion file: one record per diversion, in the order of the
// diversion list, dated with day 4 of the run that reads it. Its frame is that of the results
// file's records (Results.h); its two values are the D record's storage used to date and
// storage remaining.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// Diversion number, a character not used, date key, storage used to date and storage
// remaining (AF), a third value that is not read.
struct CarriedDiversionRecord {
    static constexpr records::Layout layout{"I8,A1,I7,3F10.0"};
    static constexpr records::Layout read = layout.firstFields(5);  // the third value is not read
    // As flowac-carry writes it: the values with the one decimal the results file holds (a value
    // written with its point reads as written, so nothing is rounded away); the third is 0.
    static constexpr records::Layout written{"I8,A1,I7,3F10.1"};

    int divNumber = 0;
    int dateKey = 0;
    float divStorageUsedToDate = 0, divStorageRemaining = 0;
    float unused = 0;  // not read

    static constexpr auto fields = std::tuple{
        field("divNumber", &CarriedDiversionRecord::divNumber),
        Letter{"type", 'D'},
        field("dateKey", &CarriedDiversionRecord::dateKey),
        field("divStorageUsedToDate", &CarriedDiversionRecord::divStorageUsedToDate),
        field("divStorageRemaining", &CarriedDiversionRecord::divStorageRemaining),
        field("unused", &CarriedDiversionRecord::unused),
    };

    // From a record read with `read`.
    static CarriedDiversionRecord from(const records::Record& r) { return fromRecord<CarriedDiversionRecord>(r); }
    static void append(std::string& out, int divNumber, int dateKey, double divStorageUsedToDate,
                       double divStorageRemaining) {
        records::append(out, written, divNumber, 'D', dateKey, divStorageUsedToDate, divStorageRemaining, 0.0);
    }
};

inline constexpr Definition carriedDiversionsDefinition{"FLOWAC.ALD", "diversion", CarriedDiversionRecord::layout,
                                                        namesOf<CarriedDiversionRecord>};

}  // namespace formats::flow
