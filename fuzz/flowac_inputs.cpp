// Each reader of the flow-accounting program on its own. The fuzz input is a file name on the
// first line and that file's text after it; the start-up (control file to carried-over totals)
// runs on a small built-in network, the named file taking the place of the built-in one, so the
// readers after it run on what it left. FLOWAC.NAL is the results file as the end-of-run
// listing reads it.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "flowacct/ReportStreams.h"
#include "flowacct/driver/StartUp.h"
#include "flowacct/output/Results.h"
#include "network/State.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Read.h"

namespace {

// Twelve gauged reaches (reach 10 among them), two reservoirs, four diversions, six rights
// (one with a volume), six days of June 2011 and one projected day; both listings on.
const char* const network12[][2] = {
    {"FLOWAC.IND",
     "    4   12    6   12    2    0    2    1    0    2    2    1    0   33   12    0\n"
     "    0    1    0\n"
     "    2    0    0\n"
     "    2    3    4    5    6    7    8    9   10   11   12    0\n"
     "    1    2    3    4    5    6    7    8    9   10   11   12\n"
     "    0    1    0    2    0    0    0    0    0    0    0    0\n"
     "    3    3    3    3    3    3    3    3    3    3    3    3\n"
     "    0    0    0    0    0    0    0    0    0    0    0    0\n"
     "    1    2    3    4    5    6    7    8    9   10   11   12\n"
     "    0    0    0    0    0    0    0    0    0    1    0    0\n"
     "    0    0    1    0    0    0    0    0    0    0    0    0\n"
     "    0   -1\n"
     "R1                      R2                      R3\n"
     "R4                      R5                      R6\n"
     "R7                      R8                      R9\n"
     "R10                     R11                     R12\n"
     "EAST POND       WEST POND\n"},
    {"FLOWAC.DPL",
     "  13190100         1  0  FIRST CANAL\n"
     "  13195000         4  0  SECOND DITCH\n"
     "  13201000         6  0  THIRD CANAL\n"
     "  13210000         9  0  FOURTH CO\n"},
    {"FLOWAC.RTS",
     "  1870 4 1            3.0  13190100    0    0          0    0\n"
     "  1875 6 1            6.0  13195000    0    0          0    0\n"
     "  1875 6 1            4.0  13201000    0    0          0    0\n"
     "  1864 6 1          100.0  13190100    0    1   5000  100  250\n"
     "  1900 315           10.0  13210000    0    0          0    0\n"
     "  1910 1 1            1.0  99999999    0    0          0    0\n"},
    {"FLOSYS.IND", "      11.0      22.0\n       1.0       2.0       3.0       4.0       5.0\n     100.0     200.0\n"},
    {"FLOCAN.IND", "    1000.0    2000.0    3000.0    4000.0\n"},
    {"FLOWAC.ALD", "13190100D2011153      10.0     100.0       0.0\n13201000D2011153      30.0     300.0       0.0\n"},
    {"FLOWAC.ALR", "13190000R2011153       7.5\n13194000R2011153      15.0\n"},
    {"FLOWAC.ALM",
     "99999901M2011153       1.5       2.5       3.5       4.5       5.5\n"
     "99999902M2011153       6.5       7.5\n"
     "99999903M2011153      11.0      12.0      13.0      14.0      15.0\n"},
};

std::string dailyFile(const char* name) {
    static const int gauges[12] = {13185000, 13186000, 13190500, 13194100, 13200000, 13202000,
                                   13203600, 13205500, 13206000, 13210050, 13211000, 13212500};
    static const int divs[4] = {13190100, 13195000, 13201000, 13210000};
    std::string out;
    char line[96];
    for (int d = 0; d < 6; ++d) {
        const int key = 2011150 + d;
        if (std::string_view(name) == "FLOWAC.HSF")
            for (int g = 0; g < 12; ++g) {
                if (g == 9 && d == 2) continue;  // reach 10's gauge missing on day 3
                std::snprintf(line, sizeof line, "%8d %7d%7d\n", gauges[g], key, 100 + 10 * g + d);
                out += line;
            }
        if (std::string_view(name) == "FLOWAC.HSD")
            for (int k = 0; k < 4; ++k) {
                std::snprintf(line, sizeof line, "%8d %7d%7d\n", divs[k], key, 5 + k + d);
                out += line;
            }
        if (std::string_view(name) == "FLOWAC.HSR")
            for (int r = 0; r < 2; ++r) {
                std::snprintf(line, sizeof line, "%8d %7d%7d -0.200   0.00\n", r ? 13194000 : 13190000, key,
                              50000 - 100 * d - 10000 * r);
                out += line;
            }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = all.find('\n');
    if (eol == std::string_view::npos) return 0;
    const std::string name(all.substr(0, eol));
    const std::string fuzzed(all.substr(eol + 1));

    std::map<std::string, std::string> text;
    for (const auto& f : network12) text[f[0]] = f[1];
    for (const char* d : {"FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR"}) text[d] = dailyFile(d);
    if (name == "FLOWAC.NAL") {
        flowacct::output::listingLines(name, fuzzed, 100000);
        return 0;
    }
    if (!text.count(name)) return 0;
    text[name] = fuzzed;
    flowacct::InputFiles f = flowacct::InputFiles::opened(
        [&](std::string_view n) { return platform::InputFile::fromText(std::string(n), text[std::string(n)]); });

    auto state = std::make_unique<network::State>(network::currentProfile);
    network::State& s = *state;
    flowacct::ReportStreams streams;
    s.reportStream = 2;
    // The season files are read only when the operator asks for them.
    std::string answers = name == "FLOSYS.IND" || name == "FLOCAN.IND" ? "Y\nY\nY\n" : "N\n";
    FILE* in = fmemopen(answers.data(), answers.size(), "r");
    FILE* out = std::fopen("/dev/null", "w");
    if (!in || !out) __builtin_trap();
    platform::Console console(in, out);
    try {
        flowacct::startUp(s, f, streams, console);
        flowacct::checkAccountedRun(s, streams);
    } catch (const platform::Stop&) {      // an orderly stop of a reader
    } catch (const records::ReadError&) {  // a field that is not a number (the driver's stop)
    }  // anything else escapes: a finding
    std::fclose(in);
    std::fclose(out);
    return 0;
}
