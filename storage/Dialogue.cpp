// The console dialogue of the storage allocation, prompt by prompt.
#include "storage/Dialogue.h"

#include <cstdio>

#include "records/Read.h"
#include "records/Write.h"

namespace storage {

namespace {

using records::Layout;

constexpr Layout yearAnswer{"I4"};
constexpr Layout fillAnswer{"F10.0"};

constexpr Layout merrivalQuestion{"' WAS THE FAILURE TO FILL AT MERRIVAL RANCH DUE TO',/,' A FLOOD CONTROL OPERATION? Y/N: ',$"};
constexpr Layout stonyGateQuestion{"' WAS THE FAILURE TO FILL AT STONY GATE DUE TO A',/,' FLOOD CONTROL OPERATION? Y/N: ',$"};
constexpr Layout lateFillQuestion{"'  DO YOU WISH TO ENTER LATE SEASON RESERVOIR FILL? Y/N ',$"};
constexpr Layout lateFillOfAccount{"1X,'LATE SEASON FILL FOR       ',A18,' = ',F10.1,' ENTER NEW FILL? Y/N/Q ',$"};
constexpr Layout lateFillEntry{"1X,'ENTER LATE SEASON FILL FOR  ',A18,' = ',$"};
constexpr Layout reenterQuestion{"' DO YOU WISH TO REENTER LATE SEASON RESERVOIR FILL? Y/N ',$"};
constexpr Layout carryoutQuestion{"'  DO YOU WANT TO CREATE A FILE OF THE CARRYOVER',/,' BY  CANAL AND RESERVOIR? Y/N:  ',$"};

// A line of text written as a plain value: one leading blank.
void freeForm(platform::Console& console, std::string_view text) {
    std::string line(1, ' ');
    line.append(text);
    console.line(line);
}

}  // namespace

std::string echoValue(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, " %.1f", value);
    return buf;
}

int askYear(platform::Console& console) {
    console.line("");
    freeForm(console, "  ENTER FOUR DIGIT YEAR FOR WHICH YOU WANT  ");
    freeForm(console, "  TO COMPUTE STORAGE ALLOCATION AND USE.        ");
    freeForm(console, "  FOR EXAMPLE: 1998                          ");
    console.line("");
    auto answer = console.readLine();
    if (!answer) throw Refusal{" END OF INPUT: NO YEAR WAS ENTERED", false};
    try {
        return records::Record::read(yearAnswer, *answer).i(0);
    } catch (const records::ReadError& e) {
        throw Refusal{" THE YEAR \"" + e.text() + "\" IS NOT A NUMBER", false};
    }
}

bool askFloodControl(platform::Console& console, int r) {
    const Layout& question = r == merrivalRanch ? merrivalQuestion : stonyGateQuestion;
    for (;;) {
        console.line("");
        console.write(records::format(question));
        auto answer = console.readLine();
        if (!answer) throw Refusal{" END OF INPUT AT THE FLOOD CONTROL QUESTION", false};
        char c = answer->empty() ? '\0' : (*answer)[0];
        if (c == 'Y') return true;
        if (c == 'N') return false;
    }
}

void askLateFill(platform::Console& console, Storal& s) {
    console.write(records::format(lateFillQuestion));
    char first = console.answerChar();
    console.line("");
    if (first != 'Y') return;
    do {
        for (int r = 1; r <= accountCount; ++r) {
            ReservoirAccount& a = s.accounts[r];
            console.write(records::format(lateFillOfAccount, a.accountName, a.lateFill));
            char c = console.answerChar();
            if (c == 'Q') break;
            if (c != 'Y') continue;
            console.write(records::format(lateFillEntry, a.accountName));
            auto answer = console.readLine();
            if (!answer) throw Refusal{" END OF INPUT: NO LATE SEASON FILL WAS ENTERED", false};
            try {
                a.lateFill = records::Record::read(fillAnswer, *answer).f(0);
            } catch (const records::ReadError& e) {
                throw Refusal{" THE LATE SEASON FILL \"" + e.text() + "\" IS NOT A NUMBER", false};
            }
        }
        console.write(records::format(reenterQuestion));
    } while (console.answerChar() == 'Y');
}

bool askCarryout(platform::Console& console) {
    console.write(records::format(carryoutQuestion));
    return console.answerChar() == 'Y';
}

}  // namespace storage
