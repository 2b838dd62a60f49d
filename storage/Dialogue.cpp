// The console dialogue of the storage allocation, prompt by prompt.
#include "storage/Dialogue.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "records/Read.h"
#include "records/Write.h"
#include "storage/Refusals.h"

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
constexpr Layout hasFillLine{"1X,A18,' HAS FILL =',F10.1,' > TOTAL SPACE =',F10.1"};
constexpr Layout passLine{"1X,I5,F10.1"};  // pass, amount left

// The pass number of a pass line: its I5 after the 1X.
constexpr records::Item passField = passLine[1];
static_assert(passLine[0].edit == records::Edit::X && passField.edit == records::Edit::I);
static_assert(fillPassLimit <= 99999, "a pass number fits its I5");

constexpr Layout carryoutQuestion{"'  DO YOU WANT TO CREATE A FILE OF THE CARRYOVER',/,' BY  CANAL AND RESERVOIR? Y/N:  ',$"};

// A line of text written as a plain value: one leading blank.
void freeForm(platform::Console& console, std::string_view text) {
    std::string line(1, ' ');
    line.append(text);
    console.line(line);
}

// A pass line's characters, its end of line included.
constexpr std::size_t passLineWidth = passLine.width();

// The whole number right-justified in the w columns at `field` made one more (it stays within
// them: pass numbers end at the pass limit).
void countUp(char* field, int w) {
    for (int i = w - 1; i >= 0; --i) {
        if (field[i] == ' ') {
            field[i] = '1';
            return;
        }
        if (field[i] != '9') {
            ++field[i];
            return;
        }
        field[i] = '0';
    }
}

// The pass lines of one account. A pass that leaves the amount it started with is repeated up
// to the pass limit: a line whose amount is that of the line before is the line before with
// its pass number counted up.
void appendPassLines(std::string& out, const std::vector<float>& amounts) {
    for (std::size_t k = 0; k < amounts.size();) {
        const std::size_t at = out.size();
        records::append(out, passLine, static_cast<int>(k + 1), amounts[k]);
        std::size_t same = k + 1;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(amounts[k]);
        while (same < amounts.size() && std::bit_cast<std::uint32_t>(amounts[same]) == bits) ++same;
        const std::size_t count = same - k - 1;
        out.resize(at + passLineWidth * (count + 1));
        char* line = out.data() + at;
        for (std::size_t c = 0; c < count; ++c, line += passLineWidth) {
            std::memcpy(line + passLineWidth, line, passLineWidth);
            countUp(line + passLineWidth + passLine[0].w, passField.w);
        }
        k = same;
    }
}

}  // namespace

std::string fillTraceText(const Storal& s, const FillTrace& trace) {
    std::string out;
    for (const AccountTrace& t : trace) {
        const ReservoirAccount& a = s.accounts[t.account];
        if (t.overfilled) records::append(out, hasFillLine, a.accountName, t.fill, t.spaceTotal);
        appendPassLines(out, t.passAmounts);
        if (t.runaway) out += runawayMessage(a.accountName) + "\n";
    }
    return out;
}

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
    if (!answer) throw Refusal{noAnswer(" END OF INPUT: NO YEAR WAS ENTERED")};
    try {
        return records::Record::read(yearAnswer, *answer).i(0);
    } catch (const records::ReadError& e) {
        throw Refusal{answerNotANumber("YEAR", e.text())};
    }
}

bool askFloodControl(platform::Console& console, int r) {
    const Layout& question = r == merrivalRanch ? merrivalQuestion : stonyGateQuestion;
    for (;;) {
        console.line("");
        console.write(records::format(question));
        auto answer = console.readLine();
        if (!answer) throw Refusal{noAnswer(" END OF INPUT AT THE FLOOD CONTROL QUESTION")};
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
            if (!answer) throw Refusal{noAnswer(" END OF INPUT: NO LATE SEASON FILL WAS ENTERED")};
            try {
                a.lateFill = records::Record::read(fillAnswer, *answer).f(0);
            } catch (const records::ReadError& e) {
                throw Refusal{answerNotANumber("LATE SEASON FILL", e.text())};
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
