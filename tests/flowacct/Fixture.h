// A small working set of the flow-accounting program's input files (two reaches, two
// diversions, one reservoir, five days from 2011150), a console of given answers, and the
// helpers the driver tests share. Each total has its own figure per file, so a test can tell
// which file set it.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "flowacct/driver/StartUp.h"
#include "platform/Console.h"
#include "formats/flow/ControlFile.h"

namespace flowacct::testing {

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A group of integers of the control file.
inline std::string intGroup(const std::vector<int>& v) { return formats::flow::IntegerGroup::lines(v); }

struct WorkingSet {
    // Group 1, values 1 to 19.
    std::vector<int> runControl = {2, 2, 2, 2, 1, 0, 1, 0, 0, 0, 7, 0, 0, 33, 2, 0, 0, 0, 0};
    std::vector<int> reportStreams = {2, 0, 0};
    std::vector<int> reachDown = {2, 0}, reachOrder = {1, 2}, reachRes = {1, 0}, reachAvgDays = {1, 1},
                     reachKind = {0, 0}, gaugedReach = {1, 2}, reachFlowLag = {0, 0}, reachDivLag = {0, 0},
                     resDayLag = {0};
    std::string names = formats::flow::ReachNameGroup::lines(std::vector<std::string>{"REACH 1 ABOVE GAUGE", "REACH 2 AT THE MILL"}) +
                        formats::flow::ReservoirNameGroup::lines(std::vector<std::string>{"CLEARWATER RES"});
    std::map<std::string, std::string> other = {
        {"FLOWAC.DPL", "  13190100         1  0  ALDER CANAL\n  13190200         2  0  BIRCH DITCH\n"},
        {"FLOWAC.RTS", "  1870 1 1          1.000  13190100\n  1880 1 1          2.000  13190200\n"},
        {"FLOWAC.HSF", "13185000 2011150    100\n13186000 2011150    200\n13185000 2011151    101\n13186000 2011151    201\n"
                       "13185000 2011152    102\n13186000 2011152    202\n13185000 2011153    103\n13186000 2011153    203\n"
                       "13185000 2011154    104\n13186000 2011154    204\n"},
        {"FLOWAC.HSD", "13190100 2011150     10\n13190200 2011150     20\n13190100 2011151     10\n13190200 2011151     20\n"
                       "13190100 2011152     10\n13190200 2011152     20\n13190100 2011153     10\n13190200 2011153     20\n"
                       "13190100 2011154     10\n13190200 2011154     20\n"},
        {"FLOWAC.HSR", "13190000 2011150  50000   -0.2\n13190000 2011151  50000   -0.2\n13190000 2011152  50000   -0.2\n"
                       "13190000 2011153  50000   -0.2\n13190000 2011154  50000   -0.2\n"},
        // Season files: evaporation 31, year to date 32, storage rights 33; canal remaining 21.
        {"FLOSYS.IND", "      31.0\n      32.0       0.0       0.0       0.0       0.0\n"
                       "      33.0       0.0       0.0       0.0       0.0       0.0       0.0\n"},
        {"FLOCAN.IND", "      21.0      21.0\n"},
        // Carried over to day 4: used 11, remaining 12; evaporation 41; storage rights 51, year to date 52.
        {"FLOWAC.ALD", "13190100 2011153      11.0      12.0\n13190200 2011153      11.0      12.0\n"},
        {"FLOWAC.ALR", "13190000R2011153      41.0\n"},
        {"FLOWAC.ALM", "99999901M2011153      51.0\n99999902M2011153\n99999903M2011153      52.0\n"},
    };

    std::string control() const {
        formats::flow::RunControlRecord group1;
        for (int k = 0; k < 19; ++k) group1.*formats::flow::RunControlRecord::fields[k].member = runControl[k];
        return group1.lines() + intGroup(reportStreams) + intGroup(reachDown) + intGroup(reachOrder) +
               intGroup(reachRes) + intGroup(reachAvgDays) + intGroup(reachKind) + intGroup(gaugedReach) +
               intGroup(reachFlowLag) + intGroup(reachDivLag) + intGroup(resDayLag) + names;
    }
    // Every input file by name.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> f = other;
        f["FLOWAC.IND"] = control();
        return f;
    }
    InputFiles open() const {
        auto f = files();
        return InputFiles::opened([&](std::string_view n) {
            return platform::InputFile::fromText(std::string(n), f.at(std::string(n)));
        });
    }
};

// A console whose operator types `answers`; what it shows is kept.
class TestConsole {
public:
    explicit TestConsole(std::string answers) : answers_(std::move(answers)) {
        if (!answers_.empty()) {
            in_ = std::tmpfile();
            std::fwrite(answers_.data(), 1, answers_.size(), in_);
            std::rewind(in_);
        }
        out_ = std::tmpfile();
        console_.emplace(in_, out_);
    }
    ~TestConsole() {
        if (in_) std::fclose(in_);
        std::fclose(out_);
    }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
    platform::Console& console() { return *console_; }
    std::string shown() {
        std::fflush(out_);
        std::string s(static_cast<std::size_t>(std::ftell(out_)), '\0');
        std::rewind(out_);
        s.resize(std::fread(s.data(), 1, s.size(), out_));
        std::fseek(out_, 0, SEEK_END);
        return s;
    }

private:
    std::string answers_;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::optional<platform::Console> console_;
};

}  // namespace flowacct::testing
