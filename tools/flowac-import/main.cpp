// flowac-import: the readings of the files an office receives into the daily files (see Import.h).
#include <iostream>

#include "Import.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("flowac-import", import::run(argc, argv, std::cout, std::cerr));
}
