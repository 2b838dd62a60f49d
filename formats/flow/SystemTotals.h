// FLOSYS.IND, the season file of the reservoir system totals: three groups of values, each
// starting on a new line, eight values of ten columns to a line (columns 1-10, 11-20, ...,
// 71-80), one implied decimal when a value is written without its point. Group 1: the
// reservoirs' evaporation to date (reservoirCount values); group 2: the five year-to-date
// totals; group 3: the storage rights' stored amounts (storageRightCount values).
#pragma once

#include <span>
#include <string>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// One line of a group of totals (FLOSYS.IND and FLOCAN.IND): a line holds only the values it
// still needs, and the columns after them are not read.
struct TotalsLine {
    static constexpr records::Layout layout{"8F10.1"};
    static constexpr int perLine = 8;
    // The layout of a line that holds n values (1 to 8).
    static constexpr records::Layout line(int n) { return layout.firstFields(n); }
    // Lines a group of n values takes (a group of none still takes one).
    static constexpr int lineCount(int n) { return n <= 0 ? 1 : (n + perLine - 1) / perLine; }
    // The group as the file holds it.
    template <class Real>
    static std::string lines(std::span<const Real> values) {
        if (values.empty()) return "\n";
        return records::format(layout, values);
    }
};

// The three groups, in file order.
enum class SystemTotalsGroup { reservoirEvapToDate = 1, yearToDate = 2, storageRightStored = 3 };
inline constexpr int yearToDateTotals = 5;  // values of group 2

inline constexpr Definition systemTotalsDefinition{"FLOSYS.IND", "group of totals", TotalsLine::layout};

}  // namespace formats::flow
