// flowac-carry on a results file written by the results writer: the carried-over files of a date
// read back with the layouts of the flow-accounting program's readers; and its refusals.
#include "Carry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "flowacct/output/Results.h"
#include "network/State.h"
#include "records/Read.h"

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

std::vector<records::Record> readAll(const records::Layout& layout, const std::string& name,
                                      const std::string& text) {
    platform::InputFile in = platform::InputFile::fromText(name, text);
    std::vector<records::Record> out;
    records::Record r;
    while (in.read(layout, r)) out.push_back(r);
    return out;
}

TEST(FlowacCarry, CarriedFilesOfADateReadBackAsTheRunReadsThem) {
    for (const network::Profile* p : {&network::currentProfile, &network::legacyProfile}) {
        platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", threeDays(*p));
        CarriedFiles f = carriedFiles(nal, 2011154);  // day 6 of the run above

        auto ald = readAll(records::Layout{"I8, A1, I7, 3F10.0"}, "FLOWAC.ALD", f.ald);
        ASSERT_EQ(ald.size(), 3u);
        for (int i = 1; i <= 3; ++i) {
            const records::Record& r = ald[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(r.i(0), 13190100 + i);
            EXPECT_EQ(r.i(2), 2011154);
            EXPECT_EQ(r.f(3), 10.0f * i + 6);
            EXPECT_EQ(r.f(4), std::stof(i == 1 ? "-125.2" : i == 2 ? "-250.5" : "-375.8"));
        }
        auto alr = readAll(records::Layout{"I8, A1, I7, F10.0"}, "FLOWAC.ALR", f.alr);
        ASSERT_EQ(alr.size(), 2u);
        EXPECT_EQ(alr[0].i(0), 13190000);
        EXPECT_EQ(alr[1].i(2), 2011154);
        EXPECT_EQ(alr[1].f(3), std::stof("58.8"));

        auto alm = readAll(records::Layout{"I8, A1, I7, 5F10.1"}, "FLOWAC.ALM", f.alm);
        ASSERT_EQ(alm.size(), 3u);
        EXPECT_EQ(alm[0].d(3), 1006.0);
        EXPECT_EQ(alm[1].d(3), 6006.0);
        EXPECT_EQ(alm[1].d(4), p->storageRights == 7 ? 7006.0 : 0.0);  // legacy: one value
        EXPECT_EQ(alm[2].i(2), 2011154);
        EXPECT_EQ(alm[2].d(7), 56.0);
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
        {day, 2011200, "FLOWAC.NAL: no records dated 2011200"},
        {day + day, 2011154, "FLOWAC.NAL:41: a second set of records dated 2011154"},
        {firstDay, 2011153, "FLOWAC.NAL: the records dated 2011153 end before their three system records"},
        {"13190101X2011154\n", 2011154, "FLOWAC.NAL:1: column 9: \"X\" is not a record type"},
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

}  // namespace
}  // namespace carry
