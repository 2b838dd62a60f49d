// Storal: the year-end storage allocation of the ULMAR RIVER reservoirs.
#include "platform/Console.h"
#include "storage/Program.h"

int main() {
    platform::Console console;
    return storage::runStoral(console);
}
