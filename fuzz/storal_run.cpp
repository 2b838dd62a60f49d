// Whole runs of the storage allocation in a working directory made from the fuzz input.
#include <cstdio>

#include "Bundle.h"
#include "platform/Console.h"
#include "storage/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = fuzz::unbundle(data, size);
    fuzz::enterWorkDir(files);
    std::string answers = files.count("answers") ? files["answers"] : std::string();
    FILE* in = fmemopen(answers.data(), answers.size(), "r");
    if (answers.empty()) in = std::fopen("/dev/null", "r");
    FILE* out = std::fopen("/dev/null", "w");
    platform::Console console(in, out);
    int status = storage::runStoral(console);
    if (status != 0 && status != 1) __builtin_trap();  // 2 is an internal error: a finding
    std::fclose(in);
    std::fclose(out);
    fuzz::leaveWorkDir();
    return 0;
}
