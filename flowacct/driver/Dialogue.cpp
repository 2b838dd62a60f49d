/*
 * Asks the operator up to three yes/no questions on the console and leaves the answers as two
 * flags in the run's state.
 */
#include "flowacct/driver/Dialogue.h"

namespace flowacct {

void holdDialogue(network::State& s, platform::Console& console) {
    // Cleared first, so the early return below leaves both false.
    s.readCanalTotals = false;
    s.readSystemTotals = false;
    console.line("");
    console.line("    IF THIS IS THE FIRST RUN OF THE YEAR, OR IF YOU");
    console.line("    ARE RESETTING ALL SYSTEM AND RESERVOIR AND/OR  ");
    console.line("    DIVERSION STORAGE ACCUMULATED TOTALS, THEN YOU ");
    console.line("    MUST READ THESE VALUES FROM THE CHANGE FILE.   ");
    console.prompt("    TO READ NEW VALUES ENTER Y/N: ");
    // Piped answers must match this: a refusal here consumes one answer, a Y three.
    if (console.answerChar() != 'Y') return;
    console.line("");
    console.prompt("    DO YOU WISH TO READ NEW DIVERSION STORAGE TOTALS? Y/N: ");
    if (console.answerChar() == 'Y') s.readCanalTotals = true;
    console.line("");
    console.prompt("    DO YOU WISH TO READ NEW RESERVOIR SYSTEM TOTALS? Y/N: ");
    if (console.answerChar() == 'Y') s.readSystemTotals = true;
}

}  // namespace flowacct
