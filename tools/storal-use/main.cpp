// storal-use: STORAL.USE and STORAL.IND from the season's results (see StoralUse.h).
#include <iostream>

#include "StoralUse.h"
#include "StandardOutput.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("storal-use", storaluse::run(argc, argv, std::cout, std::cerr));
}
