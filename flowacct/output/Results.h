// The daily results file FLOWAC.NAL: the records D, R, F and M of every measured accounted day,
// and the end-of-run listing of its first records into the report.
#pragma once

#include <string>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "formats/flow/ResultsReader.h"
#include "network/State.h"
#include "platform/Files.h"

namespace flowacct::output {

// One record of the results file with the values it was written from, before their rounding
// to the record's decimals (a run in memory keeps them).
struct ResultValues {
    char type = ' ';  // D, R, F or M
    int id = 0;       // the station, or the system record's number
    int dateKey = 0;
    int count = 0;    // the values the record holds
    double value[5] = {};
};

class ResultsFile {
public:
    // Wraps FLOWAC.NAL, created by the driver at start-up; with `values`, each day's records
    // written are also appended there with their values as computed.
    explicit ResultsFile(platform::OutputFile& nal, std::vector<ResultValues>* values = nullptr);

    // Appends the records of day s.day: D per diversion, R per reservoir, F per reach, then the
    // three M records. The day's records are built whole and written in one piece.
    void appendDay(const network::State& s);

    // The end-of-run listing on the current stream s.reportStream: a "1" line, then the file
    // ended at its position, rewound and read from the start, its first
    // resultsListingLimit + 1 records listed.
    void writeListing(network::State& s, ReportStreams& streams);

private:
    platform::OutputFile& nal_;
    std::vector<ResultValues>* values_;
    // For each record written, in turn: whether its listing line is the record as written,
    // shifted right, with the values it lacks as 0.0. The listing copies those records as they
    // are read back, without reading their fields.
    std::vector<bool> listedAsWritten_;
};

// The records of day s.day as the results file holds them (what appendDay writes); with
// `listedAsWritten`, whether each lists as written (see ResultsFile) is appended to it.
std::string dayRecords(const network::State& s, std::vector<bool>* listedAsWritten = nullptr);

// The records of day s.day as dayRecords writes them, with their values as computed, appended
// to `out`.
void appendDayValues(const network::State& s, std::vector<ResultValues>& out);

// The numbers dayRecords writes a day's records under, in its order: what the days of this
// run's results file are held against when it is read back.
formats::flow::ResultsDay resultsDay(const network::State& s);

// The listing lines of a results file's text: at most limit + 1 records, each line ending in '\n'
// (without the leading "1" line). An unreadable field lists as 0.
std::string listingLines(const std::string& fileName, const std::string& text, int limit);

}  // namespace flowacct::output
