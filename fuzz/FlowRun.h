// A whole run of the flow-accounting program in a working directory made from the fuzz input
// (fuzz/Bundle.h), its console fed from the "@@answers" section: run twice (the same bytes),
// and a run of the current build that ends normally is run again by the legacy build, on the
// input with the legacy build's counts, to compare what the two builds must agree on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Bundle.h"
#include "flowacct/driver/Driver.h"
#include "network/Profile.h"

namespace fuzz {

// FLOWAC.IND for the legacy build, as the both-builds cases make it: storageRightCount
// (columns 51-55) at most 6 and keyDiversionCount (66-70) at most 24.
inline std::string legacyControl(std::string ind) {
    auto atMost = [&](std::size_t column, int limit) {
        if (ind.size() < column + 4 || ind.find('\n') < column + 4) return;
        const std::string field = ind.substr(column - 1, 5);
        if (field.find_first_not_of(" 0123456789") != std::string::npos || field == "     ") return;
        if (std::stoi(field) <= limit) return;
        const std::string now = std::to_string(limit);
        ind.replace(column - 1, 5, std::string(5 - now.size(), ' ') + now);
    };
    atMost(51, 6);
    atMost(66, 24);
    return ind;
}

// The parts of a results record that the builds' differences leave alone: its key (columns
// 1-16), and the measured values: a diversion's flow and flow to date (D: 17-26, 57-66), a
// reach's natural and actual flow and its gain (F: 17-36, 47-56), a reservoir's evaporation
// (R: 17-36). Storage, rights and the system records differ (LEGACY-DIFFERENCES.md).
inline std::string agreedFields(std::string_view nal) {
    std::string out;
    while (!nal.empty()) {
        const std::size_t end = nal.find('\n');
        std::string_view line = nal.substr(0, end);
        nal = end == std::string_view::npos ? std::string_view() : nal.substr(end + 1);
        auto part = [&](std::size_t from, std::size_t to) {
            if (line.size() >= from) out.append(line.substr(from - 1, to - from + 1));
            out.push_back('|');
        };
        part(1, 16);
        const char type = line.size() > 8 ? line[8] : ' ';
        if (type == 'D') part(17, 26), part(57, 66);
        if (type == 'F') part(17, 36), part(47, 56);
        if (type == 'R') part(17, 36);
        out.push_back('\n');
    }
    return out;
}

inline void flowRun(const network::Profile& profile, const std::uint8_t* data, std::size_t size) {
    Files files = unbundle(data, size);
    const Outcome got = runTwice(files, [&](platform::Console& c) { return flowacct::run(profile, c); });
    if (&profile != &network::currentProfile || got.status != 0 || !files.count("FLOWAC.IND")) return;
    files["FLOWAC.IND"] = legacyControl(files["FLOWAC.IND"]);
    const Outcome legacy =
        runChecked(files, [&](platform::Console& c) { return flowacct::run(network::legacyProfile, c); });
    if (legacy.status != 0) return;  // beyond the legacy build's tables
    auto nal = [](const Outcome& o) {
        auto it = o.written.find("FLOWAC.NAL");
        return it == o.written.end() ? std::string() : agreedFields(it->second);
    };
    if (nal(got) != nal(legacy)) __builtin_trap();  // the builds disagree where they must not
}

}  // namespace fuzz
