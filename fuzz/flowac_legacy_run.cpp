// Whole runs of FLOWAC (the legacy build: smaller tables, no pause) in a working directory made
// from the fuzz input.
#include "FlowRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::flowRun(network::legacyProfile, data, size);
    return 0;
}
