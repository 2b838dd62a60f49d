// The operator's answers: fixed columns, upper-case letters only, repeated questions, the
// late-season entry and end of input; the console lines of the fill allocation.
#include "storage/Dialogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "records/Write.h"

namespace storage {
namespace {

// A console reading `answers` and collecting what it writes.
struct Session {
    // The answers go through a temporary file, rewound so that the console reads them from the
    // start. An empty string leaves the input null, so the first read already finds the end of
    // input.
    explicit Session(const std::string& answers) : input(answers), in(input.empty() ? nullptr : std::tmpfile()) {
        if (in) {
            std::fwrite(input.data(), 1, input.size(), in);
            std::rewind(in);
        }
    }
    ~Session() {
        if (in) std::fclose(in);
        std::fclose(out);
    }
    // Everything written so far. The stream stands at its end, so its position after the flush is
    // the length. The seek back to the end switches the stream from reading to writing again and
    // lets later output follow on.
    std::string written() {
        std::fflush(out);
        std::string s(static_cast<std::size_t>(std::ftell(out)), '\0');
        std::rewind(out);
        s.resize(std::fread(s.data(), 1, s.size(), out));
        std::fseek(out, 0, SEEK_END);
        return s;
    }
    // Members are initialized in this order: the test for answers needs the text, and the console
    // needs both streams, so it stays last.
    std::string input;
    std::FILE* in;  // no input at all when there are no answers
    std::FILE* out = std::tmpfile();
    platform::Console console{in, out};
};

// Runs f and returns the message of its refusal, which must be one without pause. Without a
// refusal the returned text matches no expected message, so the caller's comparison fails.
std::string refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Refusal& r) {
        EXPECT_FALSE(r.problem.pause);
        return r.problem.message;
    }
    return "(no refusal)";
}

TEST(Dialogue, TheYearIsReadFromTheFirstFourColumns) {
    // Only columns 1 to 4 count: " 1998" is read as " 199", so the year is 199, and a blank answer
    // reads as 0.
    const struct {
        const char* typed;
        int year;
    } cases[] = {{"2023\n", 2023}, {" 1998\n", 199}, {"1999 AND MORE\n", 1999}, {"\n", 0}};
    for (const auto& c : cases) {
        Session s(c.typed);
        EXPECT_EQ(askYear(s.console), c.year) << c.typed;
    }
    Session s("");
    EXPECT_EQ(refusalOf([&] { askYear(s.console); }), " END OF INPUT: NO YEAR WAS ENTERED");
    EXPECT_EQ(s.written(),
              "\n   ENTER FOUR DIGIT YEAR FOR WHICH YOU WANT  \n   TO COMPUTE STORAGE ALLOCATION AND USE.        \n"
              "   FOR EXAMPLE: 1998                          \n\n");
    Session bad("19X8\n");
    EXPECT_EQ(refusalOf([&] { askYear(bad.console); }), " THE YEAR \"19X8\" IS NOT A NUMBER");
}

TEST(Dialogue, AFloodControlQuestionIsRepeatedUntilYOrN) {
    // The lower-case y and the empty line are both asked again; YES is accepted by its first
    // letter. That makes three questions, each with its blank line before it.
    Session s("y\n\nYES\n");
    EXPECT_TRUE(askFloodControl(s.console, merrivalRanch));
    const std::string q = "\n WAS THE FAILURE TO FILL AT MERRIVAL RANCH DUE TO\n A FLOOD CONTROL OPERATION? Y/N: ";
    EXPECT_EQ(s.written(), q + q + q);
    Session n("N\n");
    EXPECT_FALSE(askFloodControl(n.console, stonyGate));
    EXPECT_EQ(n.written(), "\n WAS THE FAILURE TO FILL AT STONY GATE DUE TO A\n FLOOD CONTROL OPERATION? Y/N: ");
    // X is no answer, so the question comes again and meets the end of input. Without the refusal
    // the loop would never end.
    Session end("X\n");
    EXPECT_EQ(refusalOf([&] { askFloodControl(end.console, stonyGate); }),
              " END OF INPUT AT THE FLOOD CONTROL QUESTION");
}

// Names fill the 18 columns of the A18 edit, the last one cut to fit, so that the expected lines
// below have their full width.
Storal fiveAccounts() {
    Storal s;
    const char* names[] = {"QUARRYGAP         ", "MERRIVAL RANCH    ", "STONY GATE        ", "MERRIVAL LAST FILL",
                           "STONY GATE LAST FI"};
    for (int r = 1; r <= accountCount; ++r) s.accounts[r].accountName = names[r - 1];
    return s;
}

TEST(Dialogue, LateSeasonFillWithQuitAndReentry) {
    // Y, a fill for QUARRYGAP, Q at MERRIVAL RANCH; reenter: N at QUARRYGAP, Y at MERRIVAL
    // RANCH, Q; then no more
    Session s("Y\nY\n5E2\nQ\nY\nN\nY\n12.5\nQ\nN\n");
    Storal st = fiveAccounts();
    askLateFill(s.console, st);
    // The exponent form 5E2 is taken by the F10.0 edit as 500.
    EXPECT_EQ(st.accounts[quarryGap].lateFill, 500);
    EXPECT_EQ(st.accounts[merrivalRanch].lateFill, 12.5f);
    EXPECT_EQ(st.accounts[stonyGate].lateFill, 0);
    const std::string of = " LATE SEASON FILL FOR       ";
    const std::string reenter = " DO YOU WISH TO REENTER LATE SEASON RESERVOIR FILL? Y/N ";
    // Q leaves only the round over the accounts, so the reenter question still follows, and a new
    // round starts at the first account and shows the 500.0 entered before. The prompts end
    // without a line end; the single one comes after the opening question.
    EXPECT_EQ(s.written(),
              "  DO YOU WISH TO ENTER LATE SEASON RESERVOIR FILL? Y/N \n" + of +
                  "QUARRYGAP          =        0.0 ENTER NEW FILL? Y/N/Q  ENTER LATE SEASON FILL FOR  QUARRYGAP   "
                  "       = " +
                  of + "MERRIVAL RANCH     =        0.0 ENTER NEW FILL? Y/N/Q " + reenter + of +
                  "QUARRYGAP          =      500.0 ENTER NEW FILL? Y/N/Q " + of +
                  "MERRIVAL RANCH     =        0.0 ENTER NEW FILL? Y/N/Q  ENTER LATE SEASON FILL FOR  MERRIVAL "
                  "RANCH     = " +
                  of + "STONY GATE         =        0.0 ENTER NEW FILL? Y/N/Q " + reenter);

    Session no("y\n");
    askLateFill(no.console, st);
    EXPECT_EQ(no.written(), "  DO YOU WISH TO ENTER LATE SEASON RESERVOIR FILL? Y/N \n");

    // The refused text is quoted at the field's full ten columns, hence the blanks after 12,5.
    Session bad("Y\nY\n12,5\n");
    EXPECT_EQ(refusalOf([&] { askLateFill(bad.console, st); }), " THE LATE SEASON FILL \"12,5      \" IS NOT A NUMBER");
    Session end("Y\nY\n");
    EXPECT_EQ(refusalOf([&] { askLateFill(end.console, st); }), " END OF INPUT: NO LATE SEASON FILL WAS ENTERED");
}

TEST(Dialogue, EchoedSpaceHasOneDecimalAndNoPadding) {
    EXPECT_EQ(echoValue(400), " 400.0");
    EXPECT_EQ(echoValue(-5), " -5.0");
    EXPECT_EQ(echoValue(12345678), " 12345678.0");
}

TEST(FillTraceLines, WarningPassesAndRunaway) {
    Storal s;
    s.accounts[quarryGap].accountName = "QUARRYGAP         ";
    s.accounts[merrivalRanch].accountName = "MERRIVAL RANCH    ";
    FillTrace trace(2);
    // The lines follow the trace's own flags and amounts, nothing is worked out again: three
    // passes are enough for a RUNAWAY line here. The second 100 takes the path that copies the
    // line before.
    trace[0] = {quarryGap, true, 500, 400, {500, 100, 100}, true};
    trace[1] = {merrivalRanch, false, 200, 400, {200, 40, 0.0390625f}, false};
    EXPECT_EQ(fillTraceText(s, trace),
              " QUARRYGAP          HAS FILL =     500.0 > TOTAL SPACE =     400.0\n"
              "     1     500.0\n     2     100.0\n     3     100.0\n"
              " RUNAWAY LOOP ALLOCATING QUARRYGAP          STORAGE\n"
              "     1     200.0\n     2      40.0\n     3       0.0\n");
}

TEST(FillTraceLines, CountedUpPassNumbersAreThoseOfTheWriter) {
    // runs of equal amounts (whose lines are copied with the pass number counted up) across
    // every change in the number of digits, up to the pass limit; -0 and 0 are different amounts
    std::vector<float> amounts(fillPassLimit, 100);
    // Index k is pass k + 1, so index 9 is pass 10. Each change breaks the run of 100s: indexes 12
    // to 96 stay one run, whose first line is formatted as pass 13 and whose others, up to pass
    // 97, are copied and counted up, with a carry at 19 to 20.
    const std::size_t changes[] = {0, 1, 2, 8, 9, 10, 11, 97, 98, 99, 500, 998, 999, 1000, 9998, 9999};
    for (std::size_t k : changes) amounts[k] = static_cast<float>(k) / 3;
    // The two compare equal as floats; only the comparison of their bits keeps the second from
    // being copied from the first.
    amounts[3] = -0.0f;
    amounts[4] = 0.0f;
    Storal s;
    const std::string text = fillTraceText(s, FillTrace{{1, false, 0, 0, amounts, false}});
    std::string written;
    for (std::size_t k = 0; k < amounts.size(); ++k)
        written += records::format(records::Layout{"1X,I5,F10.1"}, static_cast<int>(k + 1), amounts[k]);
    // (the texts are too long to be shown whole: the first line that differs)
    const auto [got, want] = std::mismatch(text.begin(), text.end(), written.begin(), written.end());
    // Start of the line holding the first difference. If that is the first line, rfind finds
    // nothing and adding 1 to npos wraps to 0.
    const std::size_t line = text.rfind('\n', static_cast<std::size_t>(got - text.begin())) + 1;
    // Both texts must be used up, so one that merely begins like the other fails too. A pass line
    // is 17 characters: 1 + 5 + 10 and its line end.
    EXPECT_TRUE(got == text.end() && want == written.end())
        << text.substr(line, 17) << " for " << written.substr(line, 17);
}

}  // namespace
}  // namespace storage
