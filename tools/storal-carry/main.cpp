// storal-carry: the next year's STORAL.CRY and season files from the year's end (see StoralCarry.h).
#include <iostream>

#include "StandardOutput.h"
#include "StoralCarry.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("storal-carry", storalcarry::run(argc, argv, std::cout, std::cerr));
}
