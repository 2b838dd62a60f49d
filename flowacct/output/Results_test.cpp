// The results file: a day's records in both builds, and the end-of-run listing.
#include "flowacct/output/Results.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>
#include "formats/flow/Results.h"
#include "records/Digits.h"
#include "records/Read.h"
#include "records/Write.h"
#include "tests/TextLines.h"

namespace flowacct::output {
namespace {

// A small accounted day: 2 diversions, 1 reservoir, `reaches` reaches, day 5 = 2012075.
network::State smallDay(const network::Profile& p, int reaches) {
    network::State s(p);
    s.control.diversionCount = 2;
    s.control.reservoirCount = 1;
    s.control.reachCount = reaches;
    s.control.storageRightCount = 3;  // the M records carry every storage right anyway
    s.day = 5;
    s.dateKey(5) = 2012075;
    s.divNumber(1) = 13190100;
    s.divNumber(2) = 13195000;
    s.divCfs(1) = 12.34f;
    s.divStorageCfs(1) = 1234.56f;
    s.divStorageUsedToDate(1) = 0.05f;
    s.divStorageRemaining(1) = -125.0f;
    s.divDivertedToDate(1) = 123456789.0f;  // does not fit ten columns
    s.reservoirEvapToDate(1) = 26.44f;
    s.reservoirEvapCfs(1) = 9.5f;
    s.reservoirAccrualCfs(1) = 0.0f;
    s.reservoirStoredTotal(1) = 9.0;
    s.reservoirContentPair(1, 2) = 50500.0;
    s.rightDate(7) = 18650315;
    for (int r = 1; r <= reaches; ++r) {
        s.reachNaturalFlow(r) = 114.0f;
        s.reachActualFlow(r) = 115.0f;
        s.reachStoredFlow(r) = 101.0f;
        s.reachGain(r) = -0.5f;
        s.reachLastRight(r) = 7;
    }
    for (int a = 1; a <= p.storageRights; ++a) s.storageRightStored(a) = 100.0 * a + 0.25;
    for (int y = 1; y <= 5; ++y) s.yearToDate(y) = 10.0 * y;
    return s;
}

using testtext::lines;

TEST(ResultsFile, RecordsOfADayInTheirOrderCurrentBuild) {
    network::State s = smallDay(network::currentProfile, 2);
    std::vector<std::string> l = lines(dayRecords(s));
    std::vector<std::string> want = {
        "13190100D2012075      12.3    1234.6       0.1    -125.0**********",
        "13195000D2012075       0.0       0.0       0.0       0.0       0.0",
        "13190000R2012075      26.4       9.5       0.0       9.0   50500.0",
        "13185000F2012075     114.0     115.0     101.0      -0.5  18650315",
        "13186000F2012075     114.0     115.0     101.0      -0.5  18650315",
        "99999901M2012075     100.2     200.2     300.2     400.2     500.2",
        "99999902M2012075     600.2     700.2",
        "99999903M2012075      10.0      20.0      30.0      40.0      50.0",
    };
    EXPECT_EQ(l, want);
}

// The F record of the last reach takes its gauge number from the build's table; the legacy
// build's second system record ends at column 26.
TEST(ResultsFile, BuildsDifferInGaugeTableAndSecondSystemRecord) {
    struct Case {
        const network::Profile* profile;
        int reaches;
        std::string lastReach, secondSystem;
    };
    const Case cases[] = {
        {&network::currentProfile, 26, "13209450F2012075", "99999902M2012075     600.2     700.2"},
        {&network::legacyProfile, 24, "13212890F2012075", "99999902M2012075     600.2"},
    };
    for (const Case& c : cases) {
        network::State s = smallDay(*c.profile, c.reaches);
        std::vector<std::string> l = lines(dayRecords(s));
        ASSERT_EQ(l.size(), 2u + 1u + c.reaches + 3u);
        EXPECT_EQ(l[2 + 1 + c.reaches - 1].substr(0, 16), c.lastReach);
        EXPECT_EQ(l[l.size() - 2], c.secondSystem);
    }
}

// Reading quirks: one implied decimal on whole-number fields read as single precision, missing
// fields 0.0, an unreadable field 0.0 with the listing going on.
// The days written are read back whole against the run's lists, in both builds; against the
// lists of another run (its diversions in another order) the first D record is refused.
TEST(ResultsFile, DaysReadBackAgainstTheRunsLists) {
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        SCOPED_TRACE(p == &network::legacyProfile ? "legacy" : "current");
        network::State s = smallDay(*p, 3);
        std::string text;
        for (int key : {2012075, 2012076}) {
            s.dateKey(5) = key;
            text += dayRecords(s);
        }
        const std::vector<std::string> l = lines(text);
        formats::flow::ResultsDay other = resultsDay(s);
        std::swap(other.diversions[0], other.diversions[1]);
        for (const bool own : {true, false}) {
            const formats::flow::ResultsDay lists = own ? resultsDay(s) : other;
            records::CollectingSink sink;
            formats::flow::ResultsReader reader("FLOWAC.NAL", sink, lists);
            formats::flow::ResultRecord r;
            for (std::size_t k = 0; k < l.size(); ++k) reader.read(l[k], static_cast<int>(k) + 1, r);
            reader.finish();
            if (own) {
                EXPECT_EQ(sink.errorCount(), 0) << sink.problems()[0].message;
            } else {
                ASSERT_GE(sink.errorCount(), 1);
                EXPECT_EQ(sink.problems()[0].line, 1);
            }
        }
    }
}

TEST(ResultsFile, ListingReadsEveryRecordWithTenDecimalFields) {
    const std::string nal =
        "13185000F2012075     114.0     115.0     101.0      -0.5  19110113\n"
        "99999902M2012075       6.5\n"
        "13190100D2012075      12.3**********       0.1    -125.0       0.0\n";
    std::vector<std::string> l = lines(listingLines("FLOWAC.NAL", nal, 99));
    std::vector<std::string> want = {
        "      13185000F2012075     114.0     115.0     101.0      -0.5 1911011.2       0.0       0.0       0.0       0.0       0.0",
        "      99999902M2012075       6.5       0.0       0.0       0.0       0.0       0.0       0.0       0.0       0.0       0.0",
        "      13190100D2012075      12.3       0.0       0.1    -125.0       0.0       0.0       0.0       0.0       0.0       0.0",
    };
    EXPECT_EQ(l, want);
    EXPECT_EQ(lines(listingLines("FLOWAC.NAL", "********M2012075  18650315\n", 5))[0],
              "             0M2012075 1865031.5       0.0       0.0       0.0       0.0       0.0       0.0       0.0       0.0       0.0");
}

// The listing copies a record whose fields read back as they stand; every record must list as
// reading its fields and writing them back would: records as written (values of every
// magnitude, -0, ties, beyond a million where a float no longer holds every tenth), fields laid
// out otherwise (leading zeros, two decimals, no point, left-justified, -0), short records.
TEST(ResultsFile, ListingLinesAreTheRecordsReadAndWrittenBack) {
    using formats::flow::ListedResult;
    constexpr const records::Layout& frame = formats::flow::ResultsFrame::layout;
    constexpr records::Layout value{"F10.1"};  // one value of the listing
    static_assert(value[0].w == ListedResult::read[3].w && value[0].d == ListedResult::read[3].d);
    constexpr const records::Layout& read = ListedResult::read;
    constexpr const records::Layout& listed = ListedResult::line;
    std::vector<std::string> fields = {"       0.0", "      -0.0", "  999999.9", " -999999.9", " 1000000.0",
                                       "  0012.5  ", "     12.50", "12.5      ", "        12", "        -0",
                                       "         .", "     -12.5", "       0.5", "      00.5", "          ", " 4194304.3",
                                       "-2097152.1"};
    for (float v : {-0.04f, 0.05f, 0.15f, 0.25f, 524287.94f, 1048575.9f, 1048576.1f, 2.5e7f, -7.75f, 3.3333333f})
        fields.push_back(records::format(value, v).substr(0, 10));
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int k = 0; k < 400; ++k) {
        const float magnitude = static_cast<float>(1u << (next() % 24));
        const float v = static_cast<float>(next() % 100000) / 100000.0f * magnitude * ((next() & 1) ? 1 : -1);
        fields.push_back(records::format(value, v).substr(0, 10));
    }
    // whole numbers of one to nine digits, priority dates among them, read as tenths
    constexpr records::Layout whole{"I10"};
    for (int k = 0; k < 400; ++k) {
        const long long magnitude = static_cast<long long>(records::digits::kPow10[1 + next() % 9]);
        const long long n = static_cast<long long>(next()) % magnitude;
        fields.push_back(records::format(whole, static_cast<int>((next() & 1) ? n : -n)).substr(0, 10));
    }
    for (int date : {18650315, 19110113, 19900103, 20240229, 99999999, 16777217, 16777219})
        fields.push_back(records::format(whole, date).substr(0, 10));
    const std::vector<std::string> frames = {records::format(frame, 13185000, "F", 2012075).substr(0, 16),
                                             records::format(frame, -1234567, "D", -999999).substr(0, 16),
                                             "99999901M2012075", "  013185F2012075", "      -0R      0",
                                             "       0 2012075", "1318500 D201207 "};
    std::size_t compared = 0;
    for (std::size_t k = 0; k < fields.size() * 3; ++k) {
        std::string line = frames[k % frames.size()];
        const std::size_t count = k % 12;
        for (std::size_t v = 0; v < count; ++v) line += fields[(k * 7 + v * 13) % fields.size()];
        if (k % 29 == 0) line.resize(line.size() - 3);  // a record cut inside a value
        records::Record r;
        try {
            r = records::Record::read(read, line);
        } catch (const records::ReadError&) {
            continue;  // an unreadable field: the case of the test above
        }
        ++compared;
        std::vector<float> values;
        for (int v = 0; v < 10; ++v) values.push_back(r.f(3 + v));
        EXPECT_EQ(listingLines("FLOWAC.NAL", line + "\n", 5), records::format(listed, r.i(0), r.a(1), r.i(2), values))
            << "record \"" << line << "\"";
    }
    EXPECT_GT(compared, fields.size() * 2);
}

// The listing of a long file (many blocks of the report) is the listing of its records one by
// one: records of every kind (a line cut short, CR LF, an unreadable field, an empty line), the
// limit falling inside the file, the last line with and without its end.
TEST(ResultsFile, ListingOfALongFileIsTheListingOfItsRecordsInOrder) {
    const std::vector<std::string> records = {
        "13185000F2012075     114.0     115.0     101.0      -0.5  19110113",
        "99999902M2012075       6.5",
        "13190100D2012075      12.3**********       0.1    -125.0       0.0",
        "13190100D2012075      12.3       0.2       0.1    -125.0 1048576.1\r",
        "",
        "13190100R2012075   1234.5"};
    std::string text, oneByOne;
    const int count = 12000;  // about 700 KB
    for (int k = 0; k < count; ++k) {
        const std::string& r = records[static_cast<std::size_t>(k * 7 % 6)];
        const std::string line = r.substr(0, 9) + std::to_string(2012000 + k % 366).substr(0, 7) + r.substr(std::min<std::size_t>(16, r.size()));
        text += line + "\n";
        if (k <= 9000) oneByOne += listingLines("FLOWAC.NAL", line + "\n", 0);
    }
    EXPECT_EQ(listingLines("FLOWAC.NAL", text, 9000), oneByOne);
    std::string all;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        all += listingLines("FLOWAC.NAL", text.substr(at, end + 1 - at), 0);
        at = end + 1;
    }
    EXPECT_EQ(listingLines("FLOWAC.NAL", text, count + 5), all);
    text.pop_back();  // the last line without its end lists alike
    EXPECT_EQ(listingLines("FLOWAC.NAL", text, count + 5), all);
}

// A results file written day by day, then listed with limits 0, 1 and more than the file holds.
class ResultsListing : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("results-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ResultsListing, ListsLimitPlusOneRecordsFromTheStart) {
    struct Case {
        int limit;
        std::size_t listed;  // lines after the "1" line; 0 = no listing at all
    };
    const Case cases[] = {{0, 0}, {1, 2}, {1000, 16}};
    for (const Case& c : cases) {
        const std::string name = (dir / ("FLOWAC.NAL." + std::to_string(c.limit))).string();
        auto nal = platform::OutputFile::create(name);
        ResultsFile results(*nal);
        network::State s = smallDay(network::currentProfile, 2);
        results.appendDay(s);
        s.day = 6;
        s.dateKey(6) = 2012076;
        results.appendDay(s);
        s.control.resultsListingLimit = c.limit;
        s.reportStream = 2;
        ReportStreams streams;
        results.writeListing(s, streams);
        std::vector<std::string> l = lines(streams.text(2));
        if (c.listed == 0) {
            EXPECT_TRUE(l.empty());
        } else {
            ASSERT_EQ(l.size(), 1 + c.listed);
            EXPECT_EQ(l[0], "1");
            EXPECT_EQ(l[1].substr(0, 22), "      13190100D2012075");
            EXPECT_EQ(l.back().substr(0, 22), c.listed == 16 ? "      99999903M2012076"
                                                             : "      13195000D2012075");
        }
        // The file keeps both days, whole.
        nal.reset();
        platform::InputFile back = platform::InputFile::open(name);
        std::string_view line;
        int n = 0;
        while (back.next(line)) ++n;
        EXPECT_EQ(n, 16);
    }
}

// The listing of the records the run wrote, most copied as written, is the listing of the file
// read back record by record: values of every magnitude (beyond a million, beyond the field,
// -0, not a number), identifiers and dates that do not fit, in both builds.
TEST_F(ResultsListing, RecordsListedAsWrittenListAsTheFileReadBack) {
    std::uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const float specials[] = {-0.0f, 999999.9f, 999999.94f, 999999.96f, -999999.9f, 1048576.1f, 1e12f, -0.04f,
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    auto value = [&]() -> float {
        if (next() % 8 == 0) return specials[next() % std::size(specials)];
        const float magnitude = static_cast<float>(1u << (next() % 26));
        return static_cast<float>(next() % 100000) / 100000.0f * magnitude * ((next() & 1) ? 1 : -1);
    };
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        const std::string name = (dir / (p == &network::currentProfile ? "FLOWAC.NAL.current" : "FLOWAC.NAL.legacy")).string();
        auto nal = platform::OutputFile::create(name);
        ResultsFile results(*nal);
        network::State s = smallDay(*p, 3);
        for (int day = 1; day <= 60; ++day) {
            s.day = day;
            s.dateKey(day) = next() % 40 == 0 ? 12345678 : 2012000 + day;
            s.divNumber(1) = next() % 40 == 0 ? 123456789 : 13190100;
            s.divNumber(2) = next() % 40 == 0 ? -9999999 : 13195000;
            for (int i = 1; i <= 2; ++i) {
                s.divCfs(i) = value();
                s.divStorageCfs(i) = value();
                s.divStorageUsedToDate(i) = value();
                s.divStorageRemaining(i) = value();
                s.divDivertedToDate(i) = value();
            }
            s.reservoirEvapToDate(1) = value();
            s.reservoirStoredTotal(1) = value();
            s.reservoirContentPair(1, 2) = value();
            for (int r = 1; r <= 3; ++r) s.reachGain(r) = value();
            // a priority date of eight digits, or of nine or ten, or below 0
            s.rightDate(7) = next() % 8 == 0 ? static_cast<int>(next()) : static_cast<int>(next() % 100000000);
            for (int a = 1; a <= p->storageRights; ++a) s.storageRightStored(a) = value();
            s.yearToDate(1 + static_cast<int>(next() % 5)) = value();
            results.appendDay(s);
        }
        s.control.resultsListingLimit = 1000;
        s.reportStream = 2;
        ReportStreams streams;
        results.writeListing(s, streams);
        nal.reset();
        platform::InputFile back = platform::InputFile::open(name);
        std::string_view line;
        std::string listedOneByOne = "1\n";
        while (back.next(line)) listedOneByOne += listingLines("FLOWAC.NAL", std::string(line) + "\n", 0);
        EXPECT_EQ(streams.text(2), listedOneByOne) << name;
    }
}

}  // namespace
}  // namespace flowacct::output
