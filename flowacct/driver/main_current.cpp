// FLOWACPC: the current build of the flow-accounting program.
#include "flowacct/driver/Driver.h"

int main() { return flowacct::run(network::currentProfile); }
