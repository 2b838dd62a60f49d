// Run folders for the tests of the season archive and its readers: a results file written by
// the results writer for a small network, and the files a run folder holds besides.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "flowacct/output/Results.h"
#include "formats/flow/ReportHeading.h"
#include "network/State.h"
#include "records/Write.h"

namespace archive::testing {

// `days` days from day of year `first` of `year` of a network with 2 diversions, 1 reservoir
// and 2 reaches; `shift` changes the diversions' figures (as a rerun with a corrected daily
// file would) and `flow` the natural flow of reach 1 (100 + day of year + flow).
inline std::string results(int days, float shift = 0, int year = 2011, int first = 153, float flow = 0) {
    network::State s(network::currentProfile);
    s.control.diversionCount = 2;
    s.control.reservoirCount = 1;
    s.control.reachCount = 2;
    for (int i = 1; i <= 2; ++i) s.divNumber(i) = 13190100 + i;
    std::string text;
    for (int day = 5; day < 5 + days; ++day) {
        s.day = day;
        const int doy = first + day - 5;
        s.dateKey(day) = year * 1000 + doy;
        for (int i = 1; i <= 2; ++i) s.divCfs(i) = 10.5f * i + day + shift;
        s.reachNaturalFlow(1) = 100.0f + doy + flow;
        s.reachLastRight(1) = 1;
        for (int a = 1; a <= 7; ++a) s.storageRightStored(a) = 100.0 * a + day;
        for (int y = 1; y <= 5; ++y) s.yearToDate(y) = 10.0 * y + day;
        text += flowacct::output::dayRecords(s);
    }
    return text;
}

inline void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
inline std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run folder: inputs, the report with its heading, the results file, the answers and a file
// in a subfolder.
inline std::filesystem::path runFolder(const std::filesystem::path& run, const std::string& nal) {
    write(run / "FLOWAC.IND", "control\n");
    write(run / "FLOWAC.DPL", "abc");
    write(run / "FLOWAC.HSF", "flows of " + run.filename().string() + "\r\n");
    write(run / "answers", "Y\nY\nY\n\n");
    write(run / "FLOWAC.RPT", records::format(formats::flow::ReportHeading::currentMeasured, "1.9PC", "JUN", 7, 2011,
                                              "20251231 ") + "report body\n");
    write(run / "FLOWAC.NAL", nal);
    write(run / "view" / "season.html", "<html></html>\n");
    return run;
}

}  // namespace archive::testing
