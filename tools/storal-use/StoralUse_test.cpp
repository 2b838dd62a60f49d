// storal-use: STORAL.USE in the order of STORAL.SPA, the users without a diversion, a results
// file without the day, and the fills of STORAL.IND from the day before the reset.
#include "StoralUse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/flow/Results.h"

namespace {

using namespace formats::flow;

// The records of one day: diversions (number, storage used to date), four reservoirs (their
// evaporation to date 10, 20, 30, 40), seven storage rights holding `stored` + k.
std::string day(int key, const std::vector<std::pair<int, double>>& diversions, double stored) {
    std::string out;
    // Of the last three values, the first is the storage used and the second the storage
    // remaining: the expected STORAL.USE shows 100.0 for every user, while the 50 appears nowhere
    // in it.
    for (const auto& [number, used] : diversions) DiversionResult::append(out, number, key, 5.f, 1.f, float(used), 100.f, 50.f);
    for (int v = 1; v <= 4; ++v) ReservoirResult::append(out, 13190000 + v, key, 10.f * v, 0.f, 0.f, 0.0, 1000.0);
    ReachResult::append(out, 13185000, key, 1.f, 1.f, 0.f, 0.f, 18650101);
    // The seven rights are split over two records, five and two. Right k holds `stored` + k, so
    // each sum of rights tells which ones went into it: with 1000, rights 1 and 2 give 1001 + 1002
    // = 2003.
    SystemResult::append(out, SystemResult::storageRights1to5, key, stored + 1, stored + 2, stored + 3, stored + 4, stored + 5);
    SystemResult::append(out, SystemResult::storageRights6and7, key, stored + 6, stored + 7);
    SystemResult::append(out, SystemResult::yearTotals, key, 0.0, 0.0, 0.0, 0.0, 0.0);
    return out;
}

// User records in the columns of STORAL.SPA: number in 1-8, name in 10-27, then five fields of
// nine. A name over 18 characters would push the fields after it to the right, since the format
// pads but does not cut.
std::string spa(const std::vector<std::pair<int, const char*>>& users) {
    std::string out;
    for (const auto& [number, name] : users) {
        char line[80];
        std::snprintf(line, sizeof line, "%8d %-18s%9.0f%9.0f%9.0f%9.0f%9.0f\n", number, name, 100., 100., 100., 0., 0.);
        out += line;
    }
    // A record with number 0 closes the list. It must not count as a user, or it would turn up
    // among the users without a diversion.
    return out + "       0\n";
}

// The second diversion used nothing but is in the results, so its user still gets a record, with
// 0.0; only a number absent from here counts as missing.
const std::vector<std::pair<int, double>> divs = {{13191000, 12.5}, {13192000, 0.0}, {13193000, 300.4}};

TEST(StoralUse, UsesInTheOrderOfTheUserListAndNamesTheUsersWithoutADiversion) {
    // Keys are year * 1000 + day of year: 2025304 is October 31, as 2025 is not a leap year.
    platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", day(2025303, divs, 0) + day(2025304, divs, 0));
    const storaluse::SeasonResults season = storaluse::readSeason(nal, std::nullopt);
    EXPECT_EQ(season.dateKey, 2025304);  // October 31
    // The order differs from that of `divs`, so a file written in the order of the results would
    // fail the comparison below.
    platform::InputFile users = platform::InputFile::fromText(
        "STORAL.SPA", spa({{13193000, "THIRD"}, {99999050, "TOWN"}, {13191000, "FIRST"}, {13192000, "SECOND"}}));
    std::vector<storaluse::User> missing;
    const std::string use = storaluse::storageUseFile(storaluse::readUsers(users), season, missing);
    // Storal reads the number (1-8) and the storage used (17-26) of each record.
    EXPECT_EQ(use,
              "13193000D2025304     300.4     100.0       0.0\n"
              "13191000D2025304      12.5     100.0       0.0\n"
              "13192000D2025304       0.0     100.0       0.0\n");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].number, 99999050);
    EXPECT_EQ(missing[0].name, "TOWN");
}

TEST(StoralUse, RefusesAResultsFileWithoutTheDay) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<int> day;
        const char* message;
    };
    // The second case asks for day 200, which is July 19 (181 days to the end of June, plus 19).
    // 1e12 needs more than the ten columns of its field. For the day cut short only the file name
    // is checked.
    const Case cases[] = {
        {"the season ends before October 31", day(2025302, divs, 0) + day(2025303, divs, 0), std::nullopt,
         "FLOWAC.NAL: holds no results of 2025-10-31 (its days run from 2025-10-29 to 2025-10-30)"},
        {"a day given that is not in it", day(2025303, divs, 0), 2025200,
         "FLOWAC.NAL: holds no results of 2025-07-19 (its days run from 2025-10-30 to 2025-10-30)"},
        {"a storage used that did not fit its field", day(2025304, {{13191000, 1e12}}, 0), std::nullopt,
         "FLOWAC.NAL:1: columns 37-46: the value did not fit its field (asterisks)"},
        {"the day cut off before its system records", day(2025303, divs, 0) + day(2025304, divs, 0).substr(0, 200),
         std::nullopt, "FLOWAC.NAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", c.text);
        try {
            storaluse::readSeason(nal, c.day);
            // This records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const std::exception& e) {
            // rfind from position 0 can match only at the start, so `message` is a prefix and the
            // rest of the text is free.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(StoralUse, FillsFromTheDayBeforeTheResetAndEvaporationToTheDay) {
    // Day 226 holds the early-season fill (rights at 1000 + k); on October 31 the rights hold
    // what accrued since the reset (k).
    platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", day(2025226, divs, 1000) + day(2025304, divs, 0));
    // With no day given, the evaporation comes from October 31 and the early fill from day 226,
    // August 14, both out of this one file.
    const storaluse::SeasonResults season = storaluse::readSeason(nal, std::nullopt);
    std::string accountsText;
    // The two last-fill names are exactly 18 characters, the full width of the name field.
    for (const char* name : {"QUARRYGAP", "MERRIVAL RANCH", "STONY GATE", "MERRIVAL LAST FILL", "STONY GATE LST FIL"}) {
        char line[80];
        // The fill of 0.0 and evaporation of 7.0 are placeholders to be replaced; only the
        // last-fill accounts keep their 7.0, as the results give no evaporation for them.
        std::snprintf(line, sizeof line, "%9s%-18s%10.1f%10.1f%10.1f\n", "", name, 5000.0, 0.0, 7.0);
        accountsText += line;
    }
    platform::InputFile accounts = platform::InputFile::fromText("accounts.IND", accountsText);
    std::string note;
    const std::string ind = storaluse::accountsFile(accounts, season, note);
    EXPECT_EQ(ind,
              "         QUARRYGAP             5000.0    2003.0      20.0\n"   // rights 1 + 2, reservoir 2
              "         MERRIVAL RANCH        5000.0    1003.0      10.0\n"   // right 3, reservoir 1
              "         STONY GATE            5000.0    1004.0      30.0\n"   // right 4, reservoir 3
              "         MERRIVAL LAST FILL    5000.0    2012.0       7.0\n"   // rights 5 + 7
              "         STONY GATE LST FIL    5000.0    1006.0       7.0\n");  // right 6
    EXPECT_NE(note.find("QUARRYGAP fill 2003.0 (storage right 1+2 on 2025-08-14, the day before the reset)"), std::string::npos) << note;
    EXPECT_NE(note.find("MERRIVAL LAST FILL evaporation 7.0"), std::string::npos) << note;
    // Rights 1 and 2 hold 1 + 2 = 3.0 on October 31. Taking the fill from that day would give 3.0
    // instead of 2003.0.
    EXPECT_NE(note.find("QUARRYGAP 3.0 (storage right 1+2 on 2025-10-31)"), std::string::npos) << note;
}

TEST(StoralUse, WritesNothingWhenAnOutputExists) {
    // The process number keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("storal-use-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "FLOWAC.NAL") << day(2025304, divs, 0);
    std::ofstream(dir / "STORAL.SPA") << spa({{13191000, "FIRST"}});
    std::ofstream(dir / "STORAL.IND") << "";  // an existing STORAL.IND, even an empty one, stays
    std::ofstream(dir / "accounts.IND") << "";
    // These strings must outlive the argv arrays below, which hold pointers into them.
    const std::string nal = (dir / "FLOWAC.NAL").string(), folder = dir.string(), acc = (dir / "accounts.IND").string();
    {
        const char* argv[] = {"storal-use", "--accounts", acc.c_str(), nal.c_str(), folder.c_str()};
        std::ostringstream out, err;
        EXPECT_EQ(storaluse::run(5, argv, out, err), 1);
        // STORAL.USE was free to be written, yet one existing output holds back both.
        EXPECT_FALSE(std::filesystem::exists(dir / "STORAL.USE"));
    }
    {
        // Without --accounts no STORAL.IND is to be written, so the existing one is no obstacle.
        const char* argv[] = {"storal-use", nal.c_str(), folder.c_str()};
        std::ostringstream out, err;
        EXPECT_EQ(storaluse::run(3, argv, out, err), 0) << err.str();
        EXPECT_TRUE(std::filesystem::exists(dir / "STORAL.USE"));
        // The whole output is compared, so this has to come before the second run, which shares
        // the stream.
        EXPECT_EQ(out.str(), "STORAL.USE: storage used to 2025-10-31 by 1 of the 1 users of STORAL.SPA, from " + nal + "\n");
        EXPECT_EQ(storaluse::run(3, argv, out, err), 1);  // now STORAL.USE exists
    }
    {
        // February 30 is no date. STORAL.USE exists by now, which alone would give status 1, so
        // status 2 shows that the command line is refused first.
        const char* argv[] = {"storal-use", "--day", "2025-02-30", nal.c_str(), folder.c_str()};
        std::ostringstream out, err;
        EXPECT_EQ(storaluse::run(5, argv, out, err), 2);
    }
    std::filesystem::remove_all(dir);
}

// A name from a file is shown with its control characters made visible: a terminal is never
// sent an escape sequence from a user list (here one that would retitle the window).
TEST(StoralUse, NamesShownWithoutTheirControlCharacters) {
    const auto dir = std::filesystem::temp_directory_path() / ("storal-use-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "FLOWAC.NAL") << day(2025304, divs, 0);
    // The second user has no diversion in `divs`, which is what gets its name printed.
    std::ofstream(dir / "STORAL.SPA") << spa({{13191000, "FIRST"}, {13199999, "\x1b]0;OWNED\x07"}});
    const std::string nal = (dir / "FLOWAC.NAL").string(), folder = dir.string();
    const char* argv[] = {"storal-use", nal.c_str(), folder.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(storaluse::run(3, argv, out, err), 0) << err.str();
    // The escape character comes out as the four characters \x1b, and the printable ones between
    // stay as they are.
    EXPECT_NE(out.str().find("  13199999 \\x1b]0;OWNED\\x07"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
