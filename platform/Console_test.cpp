// The operator's console: prompts that leave the line open, typed lines, end of input that
// never hangs or loops, the pause, and how a run ends through runProgram.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Read.h"

using platform::Console;

namespace {

// A console over a typed input and a captured output.
struct Terminal {
    std::FILE* in;
    std::FILE* out = std::tmpfile();
    Console console;
    explicit Terminal(const std::string& typed) : in(std::tmpfile()), console(in, out) {
        std::fputs(typed.c_str(), in);
        std::rewind(in);
    }
    // An input whose writer has gone: end of input at the first read.
    explicit Terminal(std::FILE* closedInput) : in(closedInput), console(in, out) {}
    ~Terminal() {
        std::fclose(in);
        std::fclose(out);
    }
    std::string shown() {
        console.flush();
        std::string s;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) s.push_back(static_cast<char>(c));
        return s;
    }
};

std::FILE* closedPipe() {
    int fds[2];
    if (::pipe(fds) != 0) return nullptr;
    ::close(fds[1]);
    return ::fdopen(fds[0], "r");
}

}  // namespace

TEST(Console, APromptLeavesTheLineOpenAndAnswersAreNotEchoed) {
    Terminal t("Y\n");
    t.console.prompt("  DO YOU WISH TO ENTER LATE SEASON RESERVOIR FILL? Y/N ");
    EXPECT_EQ(t.console.answerChar(), 'Y');
    t.console.line("");
    t.console.line(" NEXT");
    EXPECT_EQ(t.shown(), "  DO YOU WISH TO ENTER LATE SEASON RESERVOIR FILL? Y/N \n NEXT\n");
}

TEST(Console, TypedLinesThenNothingForEver) {
    Terminal t("y\r\n\n  1200.5\nlast without end");
    EXPECT_EQ(t.console.answerChar(), 'y');  // only the upper-case letter counts; the caller decides
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>(""));
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("  1200.5"));
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("last without end"));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.console.readLine(), std::nullopt);
        EXPECT_EQ(t.console.answerChar(), '\0');
    }
}

TEST(Console, OnlyTheCrBeforeTheLfEndsALine) {
    // CR LF, two CRs (the first is typed), a lone CR inside, a CR at the end without LF.
    Terminal t("2024\r\n2024\r\r\n12\r5\n  1200.5\r");
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("2024"));
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("2024\r"));
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("12\r5"));
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("  1200.5\r"));
    EXPECT_EQ(t.console.readLine(), std::nullopt);
}

TEST(Console, EmptyInputGivesNothing) {
    Terminal t("");
    EXPECT_EQ(t.console.readLine(), std::nullopt);
    EXPECT_EQ(t.console.readLine(), std::nullopt);
}

TEST(Console, PauseWithClosedInputReturns) {
    std::FILE* in = closedPipe();
    ASSERT_NE(in, nullptr);
    Terminal t(in);
    t.console.prompt(" Y/N ");
    t.console.pause();
    t.console.pause();
    EXPECT_EQ(t.shown(), " Y/N  PRESS ENTER TO CONTINUE\n PRESS ENTER TO CONTINUE\n");
    EXPECT_EQ(t.console.readLine(), std::nullopt);
}

TEST(Console, PauseWaitsForOneLine) {
    Terminal t("\nNEXT ANSWER\n");
    t.console.pause();
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>("NEXT ANSWER"));
}

// A console of text reads its answers as a console over a file of the same text, and keeps what
// it shows.
TEST(Console, OfTextReadsAsOverAFile) {
    for (const std::string typed : {"y\r\n\n  1200.5\nlast without end", "", "\n", "N\nY\n", "Y\r\r\n\r\n 12\r"}) {
        Terminal t(typed);
        Console text(typed);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(text.readLine(), t.console.readLine()) << typed << " read " << k;
    }
    Console text("Y\n");
    text.prompt(" Y/N ");
    EXPECT_EQ(text.answerChar(), 'Y');
    text.pause();
    text.line(" NEXT");
    EXPECT_EQ(text.shown(), " Y/N  PRESS ENTER TO CONTINUE\n NEXT\n");
}

TEST(RunProgram, EndsThroughItsStop) {
    struct Case {
        const char* name;
        bool pauses;
        std::function<platform::Stop()> body;
        int status;
        const char* shown;
    } cases[] = {
        {"normal end", true, [] { return platform::Stop{0, true}; }, 0, " PRESS ENTER TO CONTINUE\n"},
        {"normal end, legacy build", false, [] { return platform::Stop{0, true}; }, 0, ""},
        {"stop with pause", true, []() -> platform::Stop { throw platform::Stop{1, true}; }, 1, " PRESS ENTER TO CONTINUE\n"},
        {"legacy build never pauses", false, []() -> platform::Stop { throw platform::Stop{0, true}; }, 0, ""},
        {"stop without pause", true, []() -> platform::Stop { throw platform::Stop{1, false}; }, 1, ""},
        {"file not turned into a stop", true,
         []() -> platform::Stop {
             throw platform::FileError(platform::FileError::Kind::Missing, "FLOWAC.IND", "FLOWAC.IND: not found");
         },
         1, ""},
        {"field not turned into a stop", true,
         []() -> platform::Stop { throw records::ReadError("FLOWAC.RTS", 4, 16, 25, "1O0.0", "F10.3", "is not a number"); },
         1, ""},
        {"fault of the program", true, []() -> platform::Stop { throw std::logic_error("no such field"); }, 2, ""},
        {"out of memory", true, []() -> platform::Stop { throw std::bad_alloc(); }, 1, ""},
        {"a file that could not be closed", true,
         [] {
             platform::reportLateFailure("FLOWAC.NAL: cannot be closed: Input/output error");
             return platform::Stop{0, true};
         },
         1, ""},
    };
    for (const Case& c : cases) {
        Terminal t("");
        EXPECT_EQ(platform::runProgram(t.console, c.pauses, c.body), c.status) << c.name;
        EXPECT_EQ(t.shown(), c.shown) << c.name;
    }
}

// A stop carries the problem it stops on: its message goes to standard error as the run ends
// (written once, whoever threw it), its pause to the console; a normal end and a stop without a
// message say nothing there.
TEST(RunProgram, AStopsProblemGoesToStandardError) {
    records::Problem refused;
    refused.kind = records::Problem::Kind::valueOutOfRange;
    refused.message = " INPUT ERROR IN FLOWAC.IND: RIGHT COUNT (GROUP 1 VALUE 3) IS 0, ALLOWED 1 TO 280";
    records::Problem silent;  // the control file ending within its first group
    silent.kind = records::Problem::Kind::fileEndsEarly;
    silent.pause = true;
    struct Case {
        const char* name;
        std::function<platform::Stop()> body;
        int status;
        const char* shown;
        std::string said;
    } cases[] = {
        {"stop on a problem", [&]() -> platform::Stop { throw platform::stopOn(refused); }, 1, "",
         refused.message + "\n"},
        {"stop without a message, with the pause", [&]() -> platform::Stop { throw platform::stopOn(silent); }, 1,
         " PRESS ENTER TO CONTINUE\n", ""},
        {"normal end", [] { return platform::Stop{0, true}; }, 0, " PRESS ENTER TO CONTINUE\n", ""},
        {"missing file", []() -> platform::Stop { throw platform::stopOn(platform::missingFile("FLOWAC.HSR")); }, 1, "",
         " FILE FLOWAC.HSR NOT FOUND\n"},
    };
    for (const Case& c : cases) {
        Terminal t("");
        platform::StandardErrorCapture err;
        EXPECT_EQ(platform::runProgram(t.console, true, c.body), c.status) << c.name;
        EXPECT_EQ(t.shown(), c.shown) << c.name;
        EXPECT_EQ(err.text(), c.said) << c.name;
    }
    const records::Problem exists = platform::existingFile("FLOWAC.RPT");
    EXPECT_EQ(exists.kind, records::Problem::Kind::fileExists);
    EXPECT_EQ(exists.file, "FLOWAC.RPT");
    EXPECT_EQ(exists.message, " FILE FLOWAC.RPT ALREADY EXISTS");
    const platform::FileError folder(platform::FileError::Kind::Other, "FLOWAC.HSD", "FLOWAC.HSD: is a folder, not a file");
    EXPECT_EQ(platform::fileProblem(folder).kind, records::Problem::Kind::fileUnusable);
    EXPECT_EQ(platform::fileProblem(folder).message, " FLOWAC.HSD: is a folder, not a file");
}

#ifndef _WIN32  // a folder opened as a stream: Linux only
// A read error is not an end of input: the answers would be lost and the run go on as N.
TEST(Console, AReadErrorIsAFailureNamingStandardInput) {
    std::FILE* folder = std::fopen(std::filesystem::temp_directory_path().c_str(), "r");
    ASSERT_NE(folder, nullptr);
    Terminal t(folder);
    try {
        t.console.answerChar();
        FAIL() << "read as an answer";
    } catch (const platform::FileError& e) {
        EXPECT_STREQ(e.what(), "the console: cannot be read: Is a directory");
    }
}
#endif

// A console whose reader has gone (a closed pipe): the write fails, and the run ends through
// runProgram with status 1 and no pause instead of being killed by the signal.
TEST(Console, AWriteToAClosedPipeEndsTheRunWithStatus1) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
#ifdef SIGPIPE  // Windows has no such signal: the write just fails
    const auto before = std::signal(SIGPIPE, SIG_IGN);  // as platform::startProgram leaves it
#endif
    std::FILE* out = ::fdopen(fds[1], "w");
    Terminal typed("Y\n");
    Console console(typed.in, out);
    const int status = platform::runProgram(console, true, [&] {
        console.line(" A LINE THAT NO ONE READS");
        return platform::Stop{0, true};
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::fgetc(typed.in), 'Y');  // the pause did not wait for Enter
    std::fclose(out);
#ifdef SIGPIPE
    std::signal(SIGPIPE, before);
#endif
}

// Answers from a device that never ends a line (/dev/zero): refused, not read until memory ends.
TEST(Console, ALineLongerThanAnyAnswerIsAFailure) {
    Terminal t(std::string(Console::maxLine, 'Y') + "\n" + std::string(Console::maxLine + 1, 'N') + "\n");
    EXPECT_EQ(t.console.readLine(), std::optional<std::string>(std::string(Console::maxLine, 'Y')));
    EXPECT_THROW(t.console.readLine(), platform::FileError);
}
