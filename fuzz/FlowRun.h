// A whole run of the flow-accounting program in a working directory made from the fuzz input
// (fuzz/Bundle.h), its console fed from the "@@answers" section.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Bundle.h"
#include "flowacct/driver/Driver.h"
#include "network/Profile.h"
#include "platform/Console.h"

namespace fuzz {

inline void flowRun(const network::Profile& profile, const std::uint8_t* data, std::size_t size) {
    auto files = unbundle(data, size);
    enterWorkDir(files);
    std::string answers = files.count("answers") ? files["answers"] : std::string();
    FILE* in = answers.empty() ? std::fopen("/dev/null", "r") : fmemopen(answers.data(), answers.size(), "r");
    FILE* out = std::fopen("/dev/null", "w");
    if (!in || !out) __builtin_trap();
    platform::Console console(in, out);
    const int status = flowacct::run(profile, console);
    if (status != 0 && status != 1) __builtin_trap();  // 2 is an internal error: a finding
    std::fclose(in);
    std::fclose(out);
    leaveWorkDir();
}

}  // namespace fuzz
