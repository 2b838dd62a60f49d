// flowac-carry: carried-over files from a results file (see Carry.h).
#include <iostream>

#include "Carry.h"

int main(int argc, char** argv) { return carry::run(argc, argv, std::cout, std::cerr); }
