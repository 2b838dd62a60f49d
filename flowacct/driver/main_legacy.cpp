// FLOWAC: the legacy build of the flow-accounting program (smaller tables, no pauses).
#include "flowacct/driver/About.h"
#include "flowacct/driver/Driver.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    if (auto end = platform::endByArguments(argc, argv, flowacct::about(network::legacyProfile))) return *end;
    return flowacct::run(network::legacyProfile);
}
