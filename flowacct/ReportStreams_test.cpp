// The report streams' records of layouts known when the program is compiled: text alone laid out
// once, a one-line layout by its fixed writer, any other by the general writer; each the text of
// records::format, in memory and in a file.
#include "flowacct/ReportStreams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TextLines.h"

namespace flowacct {
namespace {

constexpr records::Layout header{"/, 6X, 'REACH FLOWS IN CFS', /, 34X, ' DATE'"};  // text alone
constexpr records::Layout totals{"/, 26X, 'TOTALS   ', 3F9.0"};                    // two lines
constexpr records::Layout row{"2X, I2, 2X, 4A4, 1X, A1, 2F12.1, F10.7"};            // one line

// Each kind of layout twice (the text alone from its first laying out on), the way the streams
// write it and the way records::format does.
std::string writtenBy(ReportStreams& streams) {
    for (int k = 0; k < 2; ++k) {
        streams.fixedLine<header>(2);
        streams.fixedLine<totals>(2, 1234.4f, -0.5, 98765432.0f);
        streams.fixedLine<row>(2, 7 + k, std::string_view("NORTH LAKE"), "*", 50400.05, -26.45f, 0.3972225f);
    }
    return streams.text(2);
}

std::string formatted() {
    std::string text;
    for (int k = 0; k < 2; ++k) {
        text += records::format(header);
        text += records::format(totals, 1234.4f, -0.5, 98765432.0f);
        text += records::format(row, 7 + k, std::string_view("NORTH LAKE"), "*", 50400.05, -26.45f, 0.3972225f);
    }
    return text;
}

TEST(ReportStreams, FixedLinesAreTheGeneralWritersText) {
    ReportStreams inMemory;
    EXPECT_EQ(writtenBy(inMemory), formatted());

    std::string folder = (std::filesystem::temp_directory_path() / "streams-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string name = folder + "/FLOWAC.RPT";
    {
        ReportStreams toFile(platform::OutputFile::create(name));
        writtenBy(toFile);
    }
    std::ostringstream file;
    {
        std::ifstream in(name, std::ios::binary);  // closed before the folder goes (Windows)
        file << in.rdbuf();
    }
    EXPECT_EQ(testtext::linuxLineEnds(file.str()), formatted());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace flowacct
