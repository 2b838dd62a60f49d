// Storal: the year-end storage allocation of the ULMAR RIVER reservoirs.
#include "platform/Console.h"
#include "storage/About.h"
#include "storage/Program.h"

int main(int argc, char** argv) {
    if (auto end = platform::endByArguments(argc, argv, storage::about())) return *end;
    platform::Console console;
    return storage::runStoral(console);
}
