// Whole runs of FLOWACPC (the current build) in a working directory made from the fuzz input.
#include "FlowRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::flowRun(network::currentProfile, data, size);
    return 0;
}
