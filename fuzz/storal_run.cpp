// Whole runs of the storage allocation in a working directory made from the fuzz input, twice.
#include "Bundle.h"
#include "storage/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::runTwice(fuzz::unbundle(data, size), [](platform::Console& c) { return storage::runStoral(c); });
    return 0;
}
