// FLOWAC.IND, the control file: group 1 (the run control record, 19 values on two lines), then
// groups 2 to 13 in a fixed order. A group of integers is written 16 to a line and goes on over
// as many lines as it needs (a group of none still takes one line); the reach names are 24
// characters, three to a line, the reservoir names 16 characters, five to a line. A line of a
// group holds only the values the group still needs: the columns after them are not read.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// Group 1: values 1 to 16 on the first line, 17 to 19 in columns 1-15 of the second.
struct RunControlRecord {
    static constexpr records::Layout layout{"16I5/3I5"};

    int diversionCount = 0, reachCount = 0, rightCount = 0, convergenceReach = 0, routingPasses = 0,
        iterationTrace = 0, reservoirCount = 0, rightsListing = 0, extraDiversionRecords = 0,
        storageTableInterval = 0, storageRightCount = 0, partyListing = 0, fullDiversionTable = 0,
        keyDiversionCount = 0, flowStationCount = 0, unused16 = 0, resultsListingLimit = 0, projectedDays = 0,
        shortReportDays = 0;

    // The 19 values in file order (value n of group 1 is fields[n - 1]).
    using Value = Field<RunControlRecord, int>;
    static constexpr std::array<Value, 19> fields{{
        {"diversionCount", &RunControlRecord::diversionCount},
        {"reachCount", &RunControlRecord::reachCount},
        {"rightCount", &RunControlRecord::rightCount},
        {"convergenceReach", &RunControlRecord::convergenceReach},
        {"routingPasses", &RunControlRecord::routingPasses},
        {"iterationTrace", &RunControlRecord::iterationTrace},
        {"reservoirCount", &RunControlRecord::reservoirCount},
        {"rightsListing", &RunControlRecord::rightsListing},
        {"extraDiversionRecords", &RunControlRecord::extraDiversionRecords},
        {"storageTableInterval", &RunControlRecord::storageTableInterval},
        {"storageRightCount", &RunControlRecord::storageRightCount},
        {"partyListing", &RunControlRecord::partyListing},
        {"fullDiversionTable", &RunControlRecord::fullDiversionTable},
        {"keyDiversionCount", &RunControlRecord::keyDiversionCount},
        {"flowStationCount", &RunControlRecord::flowStationCount},
        {"unused16", &RunControlRecord::unused16},
        {"resultsListingLimit", &RunControlRecord::resultsListingLimit},
        {"projectedDays", &RunControlRecord::projectedDays},
        {"shortReportDays", &RunControlRecord::shortReportDays},
    }};

    static RunControlRecord from(const records::Record& r) { return fromRecord<RunControlRecord>(r); }
    // Both lines as the file holds them.
    std::string lines() const { return lineOf(*this); }
};

// Groups 2 to 11: integers, 16 to a line.
struct IntegerGroup {
    static constexpr records::Layout layout{"16I5"};
    static constexpr int perLine = 16;
    // The layout of a line that holds n values (1 to perLine).
    static constexpr records::Layout line(int n) { return layout.firstFields(n); }
    // The group as the file holds it (one empty line for a group of none).
    static std::string lines(std::span<const int> values) {
        if (values.empty()) return "\n";
        return records::format(layout, values);
    }
};

// The name groups: names left-justified in their fields, perLine to a line (a line's names
// are one text for its run of A fields).
template <int PerLine, int Width>
struct NameGroup {
    static constexpr int perLine = PerLine, width = Width;
    static std::string lines(const records::Layout& layout, std::span<const std::string> names) {
        if (names.empty()) return "\n";
        std::string out;
        for (std::size_t at = 0; at < names.size(); at += perLine) {
            std::string run;
            const std::size_t n = std::min<std::size_t>(perLine, names.size() - at);
            for (std::size_t k = 0; k < n; ++k) run += padded(names[at + k], width);
            records::append(out, layout.firstFields(static_cast<int>(n)), run);
        }
        return out;
    }
};

// Group 12: reach names, three to a line (columns 73-80 are not read).
struct ReachNameGroup : NameGroup<3, 24> {
    static constexpr records::Layout layout{"3A24"};
    static constexpr records::Layout line(int n) { return layout.firstFields(n); }
    static std::string lines(std::span<const std::string> names) { return NameGroup::lines(layout, names); }
};

// Group 13: reservoir names, five to a line.
struct ReservoirNameGroup : NameGroup<5, 16> {
    static constexpr records::Layout layout{"5A16"};
    static constexpr records::Layout line(int n) { return layout.firstFields(n); }
    static std::string lines(std::span<const std::string> names) { return NameGroup::lines(layout, names); }
};

inline constexpr Definition runControlDefinition{"FLOWAC.IND", "group 1", RunControlRecord::layout,
                                                 namesOf<RunControlRecord>};
inline constexpr Definition integerGroupDefinition{"FLOWAC.IND", "groups 2-11", IntegerGroup::layout};
inline constexpr Definition reachNameDefinition{"FLOWAC.IND", "group 12", ReachNameGroup::layout};
inline constexpr Definition reservoirNameDefinition{"FLOWAC.IND", "group 13", ReservoirNameGroup::layout};

}  // namespace formats::flow
