// What the tools share: their command line, dates, text and numbers, and the placing of their
// output files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "Arguments.h"
#include "Dates.h"
#include "PlaceFiles.h"
#include "Text.h"
#include "platform/Files.h"

namespace {

TEST(Dates, TypedDatesAndKeys) {
    const struct {
        const char* text;
        std::optional<int> key;
    } cases[] = {
        {"2025-10-31", 2025304}, {"2024-10-31", 2024305}, {"2025304", 2025304}, {"2024366", 2024366},
        {"2025366", std::nullopt}, {"2025-02-29", std::nullopt}, {"2025-13-01", std::nullopt},
        {"31.10.2025", std::nullopt}, {"", std::nullopt}, {"2025-1-31", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tools::parseDate(c.text), c.key);
    }
}

TEST(Dates, KeysAsIsoDates) {
    // Every fourth year a leap year, 1900 and 2100 too (the programs' calendar); a key that is no
    // day is given as its number.
    const struct {
        int key;
        const char* iso;
    } cases[] = {
        {2025304, "2025-10-31"}, {2024060, "2024-02-29"}, {2025060, "2025-03-01"}, {2024366, "2024-12-31"},
        {1900060, "1900-02-29"}, {2100366, "2100-12-31"}, {2025001, "2025-01-01"}, {2025365, "2025-12-31"},
        {2025366, "2025366"},    {2024367, "2024367"},    {2025000, "2025000"},    {366, "366"},
        {-2025001, "-2025001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tools::isoDate(c.key), c.iso);
        if (std::string_view(c.iso).size() == 10) {
            EXPECT_EQ(tools::parseDate(c.iso), c.key);  // and back
        }
    }
    EXPECT_EQ(tools::isoDateAndKey(2025090), "2025-03-31 (2025090)");
    EXPECT_EQ(tools::nextDayKey(2025365), 2026001);
    EXPECT_EQ(tools::nextDayKey(2024365), 2024366);
    EXPECT_EQ(tools::nextDayKey(1900365), 1900366);
    EXPECT_EQ(tools::isoDateRanges({}), "");
    EXPECT_EQ(tools::isoDateRanges({2012153, 2012154, 2012155, 2012161}), "2012-06-01 to 2012-06-03, 2012-06-09");
    EXPECT_EQ(tools::isoDateRanges({2011365, 2012001}), "2011-12-31, 2012-01-01");  // no range across a year
}

TEST(Text, EscapesAndFixedDecimals) {
    EXPECT_EQ(tools::htmlEscape("A & B <\"C\"> 'd'"), "A &amp; B &lt;&quot;C&quot;&gt; 'd'");
    const struct {
        const char* text;
        const char* field;
    } csv[] = {
        {"ALDER CANAL", "ALDER CANAL"}, {"", ""}, {"A,B", "\"A,B\""}, {"6\" PIPE", "\"6\"\" PIPE\""},
        {"two\nlines", "\"two\nlines\""}, {"semi;colon 'q'", "semi;colon 'q'"},
        // What a spreadsheet would take for a formula reads as text; numbers stay numbers.
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"+1+2", "\"'+1+2\""}, {"-2+3", "\"'-2+3\""}, {"-", "\"'-\""}, {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""}, {"=A,B", "\"'=A,B\""}, {"A=B", "A=B"}, {"a\rb", "\"a\rb\""},
        {"-12.5", "-12.5"}, {"+3", "+3"}, {"-0.0", "-0.0"}, {"-.5", "-.5"}, {"-1.5E3", "-1.5E3"},
        {"-1.5E", "\"'-1.5E\""}, {"-12.5.1", "\"'-12.5.1\""}, {"2025-03-31", "2025-03-31"},
    };
    for (const auto& c : csv) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tools::csvField(c.text), c.field);
    }
    const struct {
        const char* text;
        const char* shown;
    } shown[] = {
        {"KNOLLTOP CO", "KNOLLTOP CO"}, {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"}, {"a\tb\r\n", "a\\tb\\r\\n"},
        {"\x7f", "\\x7f"}, {"\xc2\x9b" "2J", "\\u009b2J"}, {"CAF\xc3\x89 \xe2\x82\xac", "CAF\xc3\x89 \xe2\x82\xac"},
        {"\xff\xc3", "\\xff\\xc3"}, {"\xc0\xaf", "\\xc0\\xaf"}, {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"C:\\RUNS", "C:\\RUNS"}, {"\xf0\x9f\x92\xa7", "\xf0\x9f\x92\xa7"},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(tools::visible(c.text), c.shown);
        EXPECT_EQ(tools::visible(tools::visible(c.text)), c.shown);  // once is enough
    }
    EXPECT_EQ(tools::visibleLines("A\x1b[2J\nB\r\n\n"), "A\\x1b[2J\nB\\r\n\n");
    const struct {
        double value;
        int decimals;
        const char* text;
    } numbers[] = {
        {2.25, 1, "2.2"}, {2.35, 1, "2.4"},  // the binary value rounded: 2.35 is 2.35000000000000008882
        {0.125, 2, "0.12"}, {-0.04, 1, "-0.0"}, {1234.0, 0, "1234"}, {-7.5, 0, "-8"},
        {12345678.95, 1, "12345678.9"}  /* just below .95 */, {1e40, 1, "10000000000000000303786028427003666890752.0"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(tools::fixed(n.value, n.decimals), n.text);
    }
}

// Each argument of a line as the tools see it, in order.
std::string walk(std::vector<std::string> args, tools::Arguments::Dash dash = tools::Arguments::Dash::Operand) {
    tools::Arguments line(std::move(args), {{"--json"}, {"--answers", "a file"}}, dash);
    std::string out;
    tools::Arguments::Item item{};
    using K = tools::Arguments::Kind;
    while (line.next(item)) {
        switch (item.kind) {
            case K::Help: out += "help "; break;
            case K::Version: out += "version "; break;
            case K::Flag: out += "flag:" + item.text + " "; break;
            case K::Valued: out += "valued:" + item.text + "=" + item.value + " "; break;
            case K::Operand: out += "operand:" + item.text + " "; break;
            case K::Unknown: out += "unknown:" + item.text + " "; break;
            case K::NoValue: out += "missing:" + item.missing() + " "; break;
        }
    }
    return out;
}

TEST(Arguments, EachArgumentInOrder) {
    using Dash = tools::Arguments::Dash;
    const struct {
        std::vector<std::string> args;
        Dash dash;
        const char* seen;
    } cases[] = {
        {{}, Dash::Operand, ""},
        {{"--json", "DIR"}, Dash::Operand, "flag:--json operand:DIR "},
        // The value is the next argument whatever it is, an option's name or --help too.
        {{"--answers", "--json", "x"}, Dash::Operand, "valued:--answers=--json operand:x "},
        {{"--answers", "--help"}, Dash::Operand, "valued:--answers=--help "},
        {{"x", "--answers"}, Dash::Operand, "operand:x missing:--answers needs a file "},
        {{"-h", "--version", "--help"}, Dash::Operand, "help version help "},
        {{"--jsonx", "-j", "-", ""}, Dash::Operand, "unknown:--jsonx unknown:-j operand:- operand: "},
        {{"-", "--"}, Dash::Unknown, "unknown:- unknown:-- "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        EXPECT_EQ(walk(c.args, c.dash), c.seen);
    }
    using K = tools::Arguments::Kind;
    EXPECT_EQ(tools::Arguments::helpOrVersion({"add", "a.db", "--version", "-h"}), K::Version);
    EXPECT_EQ(tools::Arguments::helpOrVersion({"add", "-h"}), K::Help);
    EXPECT_EQ(tools::Arguments::helpOrVersion({"add", "--helpx"}), K::Operand);
}

TEST(PlaceFiles, AllOrNothingAndOnlyEmptyFilesReplaced) {
    const auto dir = std::filesystem::temp_directory_path() / ("place-files-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "A").string(), b = (dir / "B").string();
    auto text = [](const std::string& name) {
        std::ifstream in(name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(b) << "";  // an empty B
    EXPECT_THROW(tools::placeFiles({{a, "a\n"}, {b, "b\n"}}), platform::FileError);
    EXPECT_FALSE(std::filesystem::exists(a));  // nothing written
    EXPECT_EQ(tools::placeFiles({{a, "a\n"}, {b, "b\n"}}, true), std::vector<std::string>{b});
    EXPECT_EQ(text(a), "a\n");
    EXPECT_EQ(text(b), "b\n");
    // B holds a record now: never replaced, and A is left as it is.
    std::filesystem::remove(a);
    EXPECT_THROW(tools::placeFiles({{a, "x\n"}, {b, "y\n"}}, true), platform::FileError);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(text(b), "b\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // nothing left beside
    std::filesystem::remove_all(dir);
}

// Every file of a folder with its text (folders, a staging folder too, as "<folder>").
std::map<std::string, std::string> folderContents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.is_directory()) {
            out[e.path().filename().string()] = "<folder>";
            continue;
        }
        std::ifstream in(e.path());
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// Linux only: a kill is tried in a child process, a later placing settles it on Linux only, and
// the Windows build moves each file into place (tried under Wine by the test above).
#ifndef _WIN32

TEST(PlaceFiles, AKillAtAnyChangeIsUndoneOrFinishedByTheNextPlacing) {
    // Three files put in place by a process that is killed before its k-th change on the disk,
    // for every k: what it leaves may be half a set, but the next placing into the folder (or
    // recoverPlacing) turns it into the folder before or the folder after, exactly, and a rerun
    // then puts the set in place.
    using Files = std::map<std::string, std::string>;
    const struct {
        const char* what;
        tools::Existing existing;
        Files before, after;
    } cases[] = {
        {"three new files", tools::Existing::Refused, {}, {{"A", "a\n"}, {"B", "b\n"}, {"C", "c\n"}}},
        {"an empty placeholder replaced", tools::Existing::EmptyReplaced, {{"B", ""}},
         {{"A", "a\n"}, {"B", "b\n"}, {"C", "c\n"}}},
        {"an earlier file kept", tools::Existing::Kept, {{"B", "old\n"}, {"B.1", "older\n"}},
         {{"A", "a\n"}, {"B", "b\n"}, {"B.1", "older\n"}, {"B.2", "old\n"}, {"C", "c\n"}}},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("place-kill-test-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<tools::PlacedFile> set = {
            {(dir / "A").string(), "a\n"}, {(dir / "B").string(), "b\n"}, {(dir / "C").string(), "c\n"}};
        int halfSets = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE("killed before change " + std::to_string(k));
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            for (const auto& [name, text] : c.before) std::ofstream(dir / name) << text;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int changes = 0;
                tools::testing::beforeChange = [&](const std::string&) {
                    if (changes++ == k) ::_exit(9);  // as a kill: no unwinding, nothing cleaned up
                };
                try {
                    tools::placeFiles(set, c.existing);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 9) << code;
            const Files left = folderContents(dir);
            if (code == 0) {
                EXPECT_EQ(left, c.after);  // not killed: the set, and nothing beside it
                EXPECT_GT(halfSets, 0);   // (so the kills did land in the middle of the set)
                break;
            }
            Files visible = left;  // without the staging folder: what a reader of the folder takes
            std::erase_if(visible, [](const auto& f) { return f.first.rfind(".placing-", 0) == 0; });
            const bool half = visible != c.before && visible != c.after;
            halfSets += half;
            // Settled on its own, or (every other k) by the rerun itself; a rerun of a set that keeps
            // the earlier files would keep a finished set's files too, so that one is settled first.
            if (k % 2 == 0 || c.existing == tools::Existing::Kept) {
                tools::recoverPlacing(dir.string());
                const Files settled = folderContents(dir);
                EXPECT_TRUE(settled == c.before || settled == c.after) << testing::PrintToString(settled);
                if (settled == c.after) continue;
            }
            // The rerun: no cleaning up by hand.
            try {
                tools::placeFiles(set, c.existing);
            } catch (const platform::FileError& e) {
                // only where the killed one had finished, its files all in place
                EXPECT_EQ(e.kind(), platform::FileError::Kind::Exists) << e.what();
                EXPECT_NE(c.existing, tools::Existing::Kept);
            }
            EXPECT_EQ(folderContents(dir), c.after);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(PlaceFiles, AFailureHalfWayTakesBackWhatWasPutInPlace) {
    // C is made by someone else after A and B are in place: the set is refused and A and B go
    // again, the earlier B back under its name.
    const auto dir = std::filesystem::temp_directory_path() / ("place-race-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "B") << "old\n";
    tools::testing::beforeChange = [&](const std::string& change) {
        if (change == "link " + (dir / "C").string()) std::ofstream(dir / "C") << "theirs\n";
    };
    try {
        tools::placeFiles({{(dir / "A").string(), "a\n"}, {(dir / "B").string(), "b\n"}, {(dir / "C").string(), "c\n"}},
                          tools::Existing::Kept);
        ADD_FAILURE() << "placed over a file made meanwhile";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.kind(), platform::FileError::Kind::Exists) << e.what();
    }
    tools::testing::beforeChange = nullptr;
    EXPECT_EQ(folderContents(dir), (std::map<std::string, std::string>{{"B", "old\n"}, {"C", "theirs\n"}}));
    std::filesystem::remove_all(dir);
}

TEST(PlaceFiles, AStagingFolderOfARunningProcessIsLeftAlone) {
    const auto dir = std::filesystem::temp_directory_path() / ("place-running-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto staging = dir / (".placing-" + std::to_string(::getppid()));
    std::filesystem::create_directories(staging);
    std::ofstream(staging / "new.A") << "a\n";
    std::ofstream(staging / "new.B") << "b\n";  // (A in place, B not yet)
    std::filesystem::create_hard_link(staging / "new.A", dir / "A");
    EXPECT_EQ(tools::recoverPlacing(dir.string()), 0);
    EXPECT_THROW(tools::placeFiles({{(dir / "A").string(), "x\n"}}), platform::FileError);  // A is its
    EXPECT_TRUE(std::filesystem::exists(staging / "new.A"));
    EXPECT_EQ(folderContents(dir).size(), 2u);
    // Once that process has ended, its half set goes.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    std::filesystem::rename(staging, dir / (".placing-" + std::to_string(child)));
    EXPECT_EQ(tools::placeFiles({{(dir / "A").string(), "x\n"}}), std::vector<std::string>{});
    EXPECT_EQ(folderContents(dir), (std::map<std::string, std::string>{{"A", "x\n"}}));
    std::filesystem::remove_all(dir);
}

#endif

}  // namespace
