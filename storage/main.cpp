// Storal: the year-end storage allocation of the ULMAR RIVER reservoirs.
#include "platform/Console.h"
#include "platform/Stop.h"
#include "storage/About.h"
#include "storage/Program.h"

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    if (auto end = platform::endByArguments(argc, argv, storage::about())) return *end;
    platform::Console console;
    return storage::runStoral(console);
}
