// The control file FLOWAC.IND: group 1 (the run control record) and groups 2 to 13 (report
// streams, reach and reservoir tables, names), each value checked against the build's tables.
// What cannot be used goes to the sink; with a sink that returns, a refused value is taken as
// the nearest allowed one and the reading goes on.
#pragma once

#include "flowacct/ReportStreams.h"
#include "formats/flow/ControlFile.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "records/Problems.h"

namespace flowacct {

// The run's control from group 1 as read (value 16 is read and not used).
network::RunControl runControlOf(const formats::flow::RunControlRecord& record);

// Group 1: 19 values, 16 on the first line and 3 on the second. False when the file ends first.
bool readRunControl(network::State& s, platform::InputFile& ind, records::ProblemSink& sink);

// The counts of group 1 against the build's capacities. False when one is refused: the tables
// cannot hold the groups, which are then not to be read.
bool checkRunControl(const network::State& s, records::ProblemSink& sink);

// Groups 2 to 13, in order. After group 2 the stream numbers are checked (and the files of the
// further streams must not exist yet: a stop named on the console) and reportStream becomes the
// first of them.
void readControlGroups(network::State& s, platform::InputFile& ind, records::ProblemSink& sink,
                       ReportStreams& streams, platform::Console& console);

// The stream numbers the program holds its own files under (1, 5 to 8, 10 to 16).
bool isFileStreamNumber(int n);

}  // namespace flowacct
