// flowac-carry: carried-over files from a results file (see Carry.h).
#include <iostream>

#include "Carry.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("flowac-carry", carry::run(argc, argv, std::cout, std::cerr));
}
