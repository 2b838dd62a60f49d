// FLOWAC.RPT and its further streams: the heading of a day's pages, a line holding only the
// new-page character and then the title with the program's version, the day's date and the run
// date (CCYYMMDD and one blank). The current build writes a five-character version and
// ")  - ", the legacy build a four-character one and ")  -  "; the date keeps its columns. A
// projected day says so after the date and moves the run date four columns right.
#pragma once

#include "formats/Definition.h"
#include "records/Layout.h"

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

// Every layout of the report that other tools read, for the tools that list them.
inline constexpr const Definition* reportDefinitions[] = {&reportHeadingDefinition, &projectedHeadingDefinition,
                                                          &legacyHeadingDefinition, &legacyProjectedHeadingDefinition};

}  // namespace formats::flow
