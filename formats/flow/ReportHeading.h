// FLOWAC.RPT and its further streams: the heading of a day's pages, a line holding only the
// new-page character and then the title with the program's version, the day's date and the run
// date (CCYYMMDD and one blank). The current build writes a five-character version and
// ")  - ", the legacy build a four-character one and ")  -  "; the date keeps its columns. A
// projected day says so after the date and moves the run date four columns right.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Definition.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

struct ReportHeading {
    static constexpr records::Layout currentMeasured{
        "'1', /, 27X, 'WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER ', A5, ')  - ', A3, I3, ',', I5, 16X, A9"};
    static constexpr records::Layout currentProjected{
        "'1', /, 27X, 'WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER ', A5, ')  - ', A3, I3, ',', I5, '   (PROJECTED)', 6X, A9"};
    static constexpr records::Layout legacyMeasured{
        "'1', /, 27X, 'WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER ', A4, ')  -  ', A3, I3, ',', I5, 16X, A9"};
    static constexpr records::Layout legacyProjected{
        "'1', /, 27X, 'WATER DISTRICT 17 - ULMAR RIVER FLOW ACCOUNTING (VER ', A4, ')  -  ', A3, I3, ',', I5, '   (PROJECTED)', 6X, A9"};
    // The fields, in order: version, month, day of the month, year, run date.
    enum Field { version, month, dayOfMonth, year, runDate };
};

inline constexpr Definition reportHeadingDefinition{"FLOWAC.RPT", "day heading", ReportHeading::currentMeasured,
    "version month dayOfMonth year runDate"};
inline constexpr Definition projectedHeadingDefinition{"FLOWAC.RPT", "day heading, projected day",
    ReportHeading::currentProjected, "version month dayOfMonth year runDate"};
inline constexpr Definition legacyHeadingDefinition{"FLOWAC.RPT", "day heading, legacy build",
    ReportHeading::legacyMeasured, "version month dayOfMonth year runDate"};
inline constexpr Definition legacyProjectedHeadingDefinition{"FLOWAC.RPT", "day heading, legacy build, projected day",
    ReportHeading::legacyProjected, "version month dayOfMonth year runDate"};

// A day heading found in a report: which build wrote it, its version and run date as they stand,
// and the columns of the run date in its second line (1-based).
struct HeadingFound {
    bool legacy = false;
    std::string version;  // trailing blanks dropped
    std::string runDate;  // the field's nine characters, CCYYMMDD and a blank
    int runDateFirst = 0, runDateLast = 0;
};

// The heading of which `first` and `second` are the two lines (without their line ends), where
// they are one: a pair of lines that one of the four layouts writes back as they stand.
inline std::optional<HeadingFound> readHeading(std::string_view first, std::string_view second) {
    if (first != "1") return std::nullopt;
    struct Kind {
        const records::Layout& layout;
        bool legacy;
    };
    static constexpr Kind kinds[] = {{ReportHeading::currentMeasured, false},
                                     {ReportHeading::currentProjected, false},
                                     {ReportHeading::legacyMeasured, true},
                                     {ReportHeading::legacyProjected, true}};
    for (const Kind& k : kinds) {
        try {
            const records::Record r = records::Record::read(k.layout, std::vector<std::string_view>{first, second});
            const std::string again =
                records::format(k.layout, r.a(ReportHeading::version), r.a(ReportHeading::month),
                                r.i(ReportHeading::dayOfMonth), r.i(ReportHeading::year), r.a(ReportHeading::runDate));
            if (again != std::string(first) + "\n" + std::string(second) + "\n") continue;
            HeadingFound h;
            h.legacy = k.legacy;
            std::string_view v = r.a(ReportHeading::version);
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            h.version = std::string(v);
            h.runDate = std::string(r.a(ReportHeading::runDate));
            const records::Layout::Columns c = k.layout.columnsOf(ReportHeading::runDate);
            h.runDateFirst = c.first;
            h.runDateLast = c.last;
            return h;
        } catch (const records::ReadError&) {
        }
    }
    return std::nullopt;
}

// Every layout of the report that other tools read, for the tools that list them.
inline constexpr const Definition* reportDefinitions[] = {&reportHeadingDefinition, &projectedHeadingDefinition,
                                                          &legacyHeadingDefinition, &legacyProjectedHeadingDefinition};

}  // namespace formats::flow
