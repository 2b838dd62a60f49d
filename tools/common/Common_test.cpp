// What the tools share: their command line, dates, text and numbers, and the placing of their
// output files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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
    };
    for (const auto& c : csv) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tools::csvField(c.text), c.field);
    }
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

}  // namespace
