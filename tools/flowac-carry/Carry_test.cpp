// flowac-carry on a results file written by the results writer: the carried-over files of a date
// read by the flow-accounting program's reader; and its refusals.
#include "Carry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "PlaceFiles.h"

#include "flowacct/output/Results.h"
#include "network/State.h"
#include "flowacct/input/StorageTotals.h"

namespace carry {
namespace {

// Three measured days (2011153 to 2011155) of a network with 3 diversions, 2 reservoirs, 2 reaches.
std::string threeDays(const network::Profile& p) {
    network::State s(p);
    s.control.diversionCount = 3;
    s.control.reservoirCount = 2;
    s.control.reachCount = 2;
    for (int i = 1; i <= 3; ++i) s.divNumber(i) = 13190100 + i;
    std::string text;
    for (int day = 5; day <= 7; ++day) {
        s.day = day;
        s.dateKey(day) = 2011148 + day;
        for (int i = 1; i <= 3; ++i) {
            s.divStorageUsedToDate(i) = 10.0f * i + day;
            s.divStorageRemaining(i) = -125.25f * i;  // negative, one decimal written
            s.divCfs(i) = 999999999.0f;              // asterisks: not carried, so no matter
        }
        for (int v = 1; v <= 2; ++v) s.reservoirEvapToDate(v) = 26.4f * v + day;
        for (int a = 1; a <= p.storageRights; ++a) s.storageRightStored(a) = 1000.0 * a + day;
        for (int y = 1; y <= 5; ++y) s.yearToDate(y) = 10.0 * y + day;
        text += flowacct::output::dayRecords(s);
    }
    return text;
}

// The carried-over files of day 6 of the run above, read by the program's own reader into a
// run whose day 4 is that day.
TEST(FlowacCarry, CarriedFilesOfADateAreReadByTheNextRun) {
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", threeDays(*p));
        CarriedFiles f = carriedFiles(nal, 2011154);
        EXPECT_EQ(f.diversions, 3);
        EXPECT_EQ(f.reservoirs, 2);

        network::State next(*p);
        next.control.diversionCount = 3;
        next.control.reservoirCount = 2;
        next.control.storageRightCount = p->storageRights;
        for (int i = 1; i <= 3; ++i) next.divNumber(i) = 13190100 + i;
        next.dateKey(4) = 2011154;
        next.reportStream = 2;
        auto ald = platform::InputFile::fromText("FLOWAC.ALD", f.ald);
        auto alr = platform::InputFile::fromText("FLOWAC.ALR", f.alr);
        auto alm = platform::InputFile::fromText("FLOWAC.ALM", f.alm);
        flowacct::ReportStreams streams;
        flowacct::input::readCarriedTotals(next, ald, alr, alm, streams);  // a wrong date would stop

        const char* remaining[] = {"-125.2", "-250.5", "-375.8"};  // one decimal, as written
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(next.divStorageUsedToDate(i), 10.0f * i + 6);
            EXPECT_EQ(next.divStorageRemaining(i), std::stof(remaining[i - 1]));
        }
        EXPECT_EQ(next.reservoirEvapToDate(2), std::stof("58.8"));
        EXPECT_EQ(next.storageRightStored(1), 1006.0);
        EXPECT_EQ(next.storageRightStored(6), 6006.0);
        if (p->storageRights == 7) {
            EXPECT_EQ(next.storageRightStored(7), 7006.0);
        }
        EXPECT_EQ(next.yearToDate(5), 56.0);
        EXPECT_EQ(streams.text(2), "");
    }
}

TEST(FlowacCarry, RefusesResultsThatCannotGiveTheFiles) {
    const std::string day = threeDays(network::currentProfile);
    const std::string firstDay = day.substr(0, day.find("99999903M2011153"));
    struct Case {
        std::string text;
        int date;
        std::string message;
    };
    const Case cases[] = {
        {day, 2011200,
         "FLOWAC.NAL: no records dated 2011-07-19 (2011200); its days run from 2011-06-02 (2011153) to 2011-06-04 "
         "(2011155)"},
        {day.substr(0, day.find("13190101D2011154")) + day.substr(day.find("13190101D2011155")), 2011154,
         "FLOWAC.NAL: no records dated 2011-06-03 (2011154); its days run from 2011-06-02 (2011153) to 2011-06-04 "
         "(2011155), without 2011-06-03"},
        {"", 2011154, "FLOWAC.NAL: holds no records"},
        // the results of the days twice, whole or cut: the reader refuses the first record out of order
        {day + day, 2011154, "FLOWAC.NAL:31: found 13190101D of 2011153 where a day after 2011155 is expected"},
        {firstDay, 2011153, "FLOWAC.NAL:9: the file ends inside the day 2011153"},
        {day + firstDay, 2011154, "FLOWAC.NAL:31: found 13190101D of 2011153 where a day after 2011155 is expected"},
        {"13190101X2011154\n", 2011154, "FLOWAC.NAL:1: record type \"X\" is not D, R, F or M"},
        {"13190101D2011154       1.0       2.0       3.0**********       5.0\n", 2011154,
         "FLOWAC.NAL:1: columns 47-56: the value did not fit its field (asterisks); it cannot be carried over"},
        {"1319010xD2011154\n", 2011154, "FLOWAC.NAL:1: columns 1-8: \"1319010x\""},
    };
    for (const Case& c : cases) {
        platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", c.text);
        try {
            carriedFiles(nal, c.date);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(FlowacCarry, CommandWritesTheThreeFilesAndNeverOverwrites) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("flowac-carry-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "into");
    { std::ofstream(dir / "FLOWAC.NAL") << threeDays(network::currentProfile); }
    const std::string nal = (dir / "FLOWAC.NAL").string(), into = (dir / "into").string();
    auto run = [&](std::vector<std::string> a, std::string& errText) {
        std::vector<const char*> argv{"flowac-carry"};
        for (const std::string& s : a) argv.push_back(s.c_str());
        std::ostringstream out, err;
        int status = carry::run(static_cast<int>(argv.size()), argv.data(), out, err);
        errText = err.str();
        return status;
    };
    std::string err;
    EXPECT_EQ(run({"--help"}, err), 0);
    EXPECT_EQ(run({nal, "2011367", into}, err), 1);
    EXPECT_NE(err.find("2011367"), std::string::npos);
    EXPECT_EQ(run({nal, "2011155", into}, err), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "into" / "FLOWAC.ALM"));
    // A second run finds the files there: they stay as they are.
    const auto size = fs::file_size(dir / "into" / "FLOWAC.ALD");
    EXPECT_EQ(run({nal, "2011154", into}, err), 1);
    EXPECT_NE(err.find("FLOWAC.ALD: exists already"), std::string::npos) << err;
    EXPECT_EQ(fs::file_size(dir / "into" / "FLOWAC.ALD"), size);
    // An existing FLOWAC.ALR alone also stops it before FLOWAC.ALD is written.
    fs::remove(dir / "into" / "FLOWAC.ALD");
    EXPECT_EQ(run({nal, "2011154", into}, err), 1);
    EXPECT_FALSE(fs::exists(dir / "into" / "FLOWAC.ALD"));
    fs::remove_all(dir);
}

// The next run's folder: its flow file's day 4 gives the day, empty placeholders are replaced
// only with --replace, a file with records never, and a date given must be that day 4.
TEST(FlowacCarry, DayFromTheFlowFileAndReplacingPlaceholders) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("flowac-carry-day4-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "next");
    { std::ofstream(dir / "FLOWAC.NAL") << threeDays(network::currentProfile); }
    // Two gauges a day from 2011-05-30 (2011150): day 4 is 2011153.
    auto flowFile = [&](int firstKey) {
        std::ofstream hsf(dir / "next" / "FLOWAC.HSF");
        for (int key = firstKey; key < firstKey + 6; ++key)
            for (int gauge : {13185000, 13186000})
                hsf << gauge << "A" << key << "  100.0\n";
    };
    flowFile(2011151);  // day 4: 2011154
    const std::string nal = (dir / "FLOWAC.NAL").string(), next = (dir / "next").string();
    auto placeholders = [&] {
        for (const char* f : {"FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"}) std::ofstream(dir / "next" / f).close();
    };
    auto run = [&](std::vector<std::string> a, std::string& outText, std::string& errText) {
        std::vector<const char*> argv{"flowac-carry"};
        for (const std::string& s : a) argv.push_back(s.c_str());
        std::ostringstream out, err;
        int status = carry::run(static_cast<int>(argv.size()), argv.data(), out, err);
        outText = out.str();
        errText = err.str();
        return status;
    };
    auto text = [&](const char* f) {
        std::ifstream in(dir / "next" / f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string out, err;
    placeholders();
    // Without --replace the placeholders stay, and nothing is written; the refusal says how.
    EXPECT_EQ(run({nal, next}, out, err), 1);
    EXPECT_NE(err.find("FLOWAC.ALD: exists already (an empty placeholder); give --replace"), std::string::npos) << err;
    EXPECT_EQ(fs::file_size(dir / "next" / "FLOWAC.ALM"), 0u);
    // A date that is not day 4 of the folder's flow file is refused.
    EXPECT_EQ(run({"--replace", nal, "2011155", next}, out, err), 1);
    EXPECT_NE(err.find("day 4 of this run is 2011-06-03 (2011154), not 2011-06-04"), std::string::npos) << err;
    EXPECT_EQ(fs::file_size(dir / "next" / "FLOWAC.ALD"), 0u);
    // --replace: the day from FLOWAC.HSF, each empty file replaced and named.
    EXPECT_EQ(run({"--replace", nal, next}, out, err), 0) << err;
    EXPECT_NE(out.find("of 2011-06-03 (2011154)"), std::string::npos) << out;
    for (const char* f : {"FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"})
        EXPECT_NE(out.find("replaced the empty " + (dir / "next" / f).string()), std::string::npos) << out;
    EXPECT_EQ(text("FLOWAC.ALD").substr(0, 16), "13190101D2011154");
    const std::string ald = text("FLOWAC.ALD");
    // Files with records are never replaced, also with --replace; nothing is left beside them.
    EXPECT_EQ(run({"--replace", nal, next}, out, err), 1);
    EXPECT_NE(err.find("FLOWAC.ALD: exists already and holds records; move it away to write the carried-over "
                       "files of 2011-06-03 (2011154) (--replace replaces only empty files)"),
              std::string::npos)
        << err;
    EXPECT_EQ(text("FLOWAC.ALD"), ald);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "next"), {}), 4);
    // A results file that lacks day 4 is refused.
    fs::remove(dir / "next" / "FLOWAC.ALD");
    fs::remove(dir / "next" / "FLOWAC.ALR");
    fs::remove(dir / "next" / "FLOWAC.ALM");
    flowFile(2011160);
    EXPECT_EQ(run({nal, next}, out, err), 1);
    EXPECT_NE(err.find("no records dated 2011-06-12 (2011163); its days run from 2011-06-02 (2011153)"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir / "next" / "FLOWAC.ALD"));
    // A wrong command line is a usage error.
    EXPECT_EQ(run({nal}, out, err), 2);
    EXPECT_EQ(run({"--bogus", nal, next}, out, err), 2);
    EXPECT_EQ(run({"--version"}, out, err), 0);
    fs::remove_all(dir);
}

#ifndef _WIN32  // (the kill is tried in a child process)
// A flowac-carry killed before any one of its changes on the disk: the rerun, with nothing
// cleaned up by hand, writes the three files whole (or, where the killed one had finished, finds
// them whole), and nothing else is left in the folder.
TEST(FlowacCarry, ARerunAfterAKillAtAnyPointWorks) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("flowac-carry-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "FLOWAC.NAL") << threeDays(network::currentProfile); }
    const std::string nal = (dir / "FLOWAC.NAL").string(), into = (dir / "into").string();
    auto run = [&](bool replace) {
        std::vector<const char*> argv{"flowac-carry"};
        if (replace) argv.push_back("--replace");
        for (const std::string* s : {&nal}) argv.push_back(s->c_str());
        argv.push_back("2011154");
        argv.push_back(into.c_str());
        std::ostringstream out, err;
        return carry::run(static_cast<int>(argv.size()), argv.data(), out, err);
    };
    auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(into)) {
            std::ifstream in(e.path());
            files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    };
    fs::create_directories(into);
    ASSERT_EQ(run(false), 0);
    const auto whole = contents();
    ASSERT_EQ(whole.size(), 3u);
    for (const bool placeholders : {false, true}) {
        SCOPED_TRACE(placeholders ? "over empty placeholders, --replace" : "into an empty folder");
        for (int k = 0;; ++k) {
            SCOPED_TRACE("killed before change " + std::to_string(k));
            fs::remove_all(into);
            fs::create_directories(into);
            if (placeholders)
                for (const char* f : {"FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"}) std::ofstream(fs::path(into) / f).close();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int changes = 0;
                tools::testing::beforeChange = [&](const std::string&) {
                    if (changes++ == k) ::_exit(9);
                };
                ::_exit(run(placeholders));
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 0) {
                EXPECT_EQ(contents(), whole);
                break;
            }
            ASSERT_EQ(WEXITSTATUS(status), 9);
            const int rerun = run(placeholders);
            EXPECT_TRUE(rerun == 0 || contents() == whole) << rerun;
            EXPECT_EQ(contents(), whole);
        }
    }
    fs::remove_all(dir);
}

#endif

}  // namespace
}  // namespace carry
