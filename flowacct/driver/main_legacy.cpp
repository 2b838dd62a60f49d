// FLOWAC: the legacy build of the flow-accounting program (smaller tables, no pauses).
#include "flowacct/driver/Driver.h"

int main() { return flowacct::run(network::legacyProfile); }
