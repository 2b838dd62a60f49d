// storal-use: STORAL.USE and STORAL.IND from the season's results (see StoralUse.h).
#include <iostream>

#include "StoralUse.h"
#include "platform/Stop.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return storaluse::run(argc, argv, std::cout, std::cerr);
}
