// The tools' dates and the placing of their output files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Dates.h"
#include "PlaceFiles.h"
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
    EXPECT_EQ(tools::isoDate(2025304), "2025-10-31");
    EXPECT_EQ(tools::isoDate(2024060), "2024-02-29");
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
