// FLOWAC.NAL, the daily results file: for every measured accounted day the D record of each
// diversion, the R record of each reservoir, the F record of each reach and the three M records,
// in that order, without page-control characters. Every record has the same frame: identifier
// (columns 1-8), type letter (9), date key (10-16), then values of ten columns from column 17.
// The R records are the records of FLOWAC.ALR (CarriedReservoirs.h), the M records those of
// FLOWAC.ALM (CarriedSystem.h). The end-of-run listing of the file into the report is here too.
#pragma once

#include <string>

#include "formats/Definition.h"
#include "formats/Fields.h"
#include "formats/flow/CarriedReservoirs.h"
#include "formats/flow/CarriedSystem.h"
#include "records/Fixed.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats::flow {

// The frame: identifier, type letter, date key.
struct ResultsFrame {
    static constexpr records::Layout layout{"I8,A1,I7"};
    int id = 0;
    char type = ' ';
    int dateKey = 0;
    static constexpr auto fields = std::tuple{field("id", &ResultsFrame::id), field("type", &ResultsFrame::type),
                                              field("dateKey", &ResultsFrame::dateKey)};
    static ResultsFrame from(const records::Record& r) { return fromRecord<ResultsFrame>(r); }
};

// D: the diversion's number, the day's diversion and its storage part (cfs), storage used to
// date, storage remaining and diverted to date (AF).
struct DiversionResult {
    static constexpr records::Layout layout{"I8, 'D', I7, 5F10.1"};
    static constexpr char type = 'D';
    static constexpr int firstValue = 2;

    int divNumber = 0;
    int dateKey = 0;
    double divCfs = 0, divStorageCfs = 0, divStorageUsedToDate = 0, divStorageRemaining = 0, divDivertedToDate = 0;

    static constexpr auto fields = std::tuple{
        field("divNumber", &DiversionResult::divNumber),
        field("dateKey", &DiversionResult::dateKey),
        field("divCfs", &DiversionResult::divCfs),
        field("divStorageCfs", &DiversionResult::divStorageCfs),
        field("divStorageUsedToDate", &DiversionResult::divStorageUsedToDate),
        field("divStorageRemaining", &DiversionResult::divStorageRemaining),
        field("divDivertedToDate", &DiversionResult::divDivertedToDate),
    };

    static DiversionResult from(const records::Record& r) { return fromRecord<DiversionResult>(r); }
    // The record from the values as the run holds them.
    static void append(std::string& out, int divNumber, int dateKey, float divCfs, float divStorageCfs,
                       float divStorageUsedToDate, float divStorageRemaining, float divDivertedToDate) {
        records::appendFixed<layout>(out, divNumber, dateKey, divCfs, divStorageCfs, divStorageUsedToDate,
                                     divStorageRemaining, divDivertedToDate);
    }
};

// R: the records of FLOWAC.ALR.
using ReservoirResult = ReservoirRecord;

// F: the reach's gauge number, natural, actual and stored flow and the reach gain (cfs), the
// priority date of the last right in priority on the reach (year x 10000 + month x 100 + day).
struct ReachResult {
    static constexpr records::Layout layout{"I8, 'F', I7, 4F10.1, I10"};
    static constexpr char type = 'F';
    static constexpr int firstValue = 2;

    int flowStationNo = 0;
    int dateKey = 0;
    double reachNaturalFlow = 0, reachActualFlow = 0, reachStoredFlow = 0, reachGain = 0;
    int lastRightDate = 0;

    static constexpr auto fields = std::tuple{
        field("flowStationNo", &ReachResult::flowStationNo),
        field("dateKey", &ReachResult::dateKey),
        field("reachNaturalFlow", &ReachResult::reachNaturalFlow),
        field("reachActualFlow", &ReachResult::reachActualFlow),
        field("reachStoredFlow", &ReachResult::reachStoredFlow),
        field("reachGain", &ReachResult::reachGain),
        field("lastRightDate", &ReachResult::lastRightDate),
    };

    static ReachResult from(const records::Record& r) { return fromRecord<ReachResult>(r); }
    static void append(std::string& out, int flowStationNo, int dateKey, float reachNaturalFlow,
                       float reachActualFlow, float reachStoredFlow, float reachGain, int lastRightDate) {
        records::appendFixed<layout>(out, flowStationNo, dateKey, reachNaturalFlow, reachActualFlow,
                                     reachStoredFlow, reachGain, lastRightDate);
    }
};

// M: the records of FLOWAC.ALM.
using SystemResult = SystemRecord;

// The listing of the file's first records into the report: each record read with ten decimal
// fields (the missing ones read as 0, a priority date as a tenth of itself) and written back
// shifted right by six columns, after a line that starts a page.
struct ListedResult {
    static constexpr records::Layout read{"I8, A1, I7, 10F10.1"};
    static constexpr records::Layout line{"6X, I8, A1, I7, 10F10.1"};
    static constexpr records::Layout pageBreak{"'1'"};
    static constexpr int values = 10;
};

inline constexpr Definition diversionResultDefinition{"FLOWAC.NAL", "D", DiversionResult::layout,
                                                      namesOf<DiversionResult>};
inline constexpr Definition reservoirResultDefinition{"FLOWAC.NAL", "R", ReservoirResult::layout,
                                                      namesOf<ReservoirResult>};
inline constexpr Definition reachResultDefinition{"FLOWAC.NAL", "F", ReachResult::layout, namesOf<ReachResult>};
inline constexpr Definition systemResultDefinition{"FLOWAC.NAL", "M", SystemResult::layout, namesOf<SystemResult>};
inline constexpr Definition listedResultDefinition{"FLOWAC.RPT", "results listing", ListedResult::line,
                                                   namesOf<ResultsFrame>};

// Every layout of the results file and its listing, for the tools that list them.
inline constexpr const Definition* resultsDefinitions[] = {&diversionResultDefinition, &reservoirResultDefinition,
                                                           &reachResultDefinition, &systemResultDefinition,
                                                           &listedResultDefinition};

}  // namespace formats::flow
