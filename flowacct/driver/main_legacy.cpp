// FLOWAC: the legacy build of the flow-accounting program (smaller tables, no pauses).
#include "flowacct/driver/About.h"
#include "flowacct/driver/Driver.h"

int main(int argc, char** argv) {
    if (auto end = platform::endByArguments(argc, argv, flowacct::about(network::legacyProfile))) return *end;
    return flowacct::run(network::legacyProfile);
}
