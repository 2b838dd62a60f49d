// The allocation's lines: the trace line of a take, the iteration message of a group that gave
// up, the stop message of a right out of order; a repeated pass's lines, laid out once,
// against the lines of its takes one by one.
#include "flowacct/output/AllocationLines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace flowacct::output {
namespace {

using engine::RightTake;

TEST(AllocationLines, TraceIterationAndOutOfOrderLines) {
    network::State s;
    s.reportStream = 2;
    ReportStreams streams;
    AllocationLines lines(streams, s);
    lines.rightAllocated({1, 2, 3, 0.5f});
    lines.traceSwitched(true);  // no line of its own
    lines.rightAllocated({594, 60.796f, -4.5f, 0.3972225f});
    lines.groupGaveUp(19050601, 594);
    lines.traceSwitched(false);
    s.reportStream = 9;  // the stream current when it is told
    lines.rightAllocated({12345, -123.4567f, 999999.999f, 1});
    EXPECT_EQ(streams.text(2),
              "     1     2.000     3.000 0.5000000\n"
              "   594    60.796    -4.500 0.3972225\n"
              " NUMBER OF ITERATIONS TO SATISFY  19050601 RIGHTS HAS EXCEEDED 25 - RIGHT NUMBER   594\n");
    EXPECT_EQ(streams.text(9), " 12345  -123.457********** 1.0000000\n");
    EXPECT_EQ(outOfOrderMessage({18990101, 19100101, engine::OutOfOrderRight::Step::allocation}),
              "1   RIGHT  18990101 FOLLOWING  19100101 IS OUT OF ORDER\n");
}

// A checker's day loop keeps none of the lines (streams that stopped keeping): the trace of a
// long season would otherwise grow in memory.
TEST(AllocationLines, StreamsThatStoppedKeepingKeepNoLine) {
    network::State s;
    s.reportStream = 2;
    ReportStreams streams;
    AllocationLines lines(streams, s);
    lines.rightAllocated({1, 2, 3, 0.5f});
    streams.stopKeeping();
    const RightTake takes[] = {{7, 1, 2, 1}, {8, 3, 4, 1}};
    lines.rightAllocated(takes[0]);
    lines.passRepeated(takes);
    lines.groupGaveUp(19050601, 594);
    EXPECT_EQ(streams.text(2), "     1     2.000     3.000 0.5000000\n");
}

TEST(AllocationLines, RepeatedPassesAreTheLinesOfTheirTakes) {
    // groups of random takes, each pass told again a few times, sometimes a take changed or
    // the stream changed in between, some passes without takes
    std::mt19937 random(14);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto value = [&] { return pick(0, 5) == 0 ? -0.0f : std::uniform_real_distribution<float>(-50, 500)(random); };
    network::State s;
    ReportStreams laidOnce, oneByOne;
    AllocationLines repeated(laidOnce, s), plain(oneByOne, s);
    for (int group = 0; group < 300; ++group) {
        std::vector<RightTake> takes(static_cast<std::size_t>(pick(0, 4)));
        for (RightTake& t : takes) t = {pick(1, 1000), value(), value(), std::uniform_real_distribution<float>(0, 1)(random)};
        for (int pass = pick(1, 6); pass > 0; --pass) {
            s.reportStream = pick(0, 3) == 0 ? 3 : 2;
            if (!takes.empty() && pick(0, 4) == 0) takes[0].storageFlow = value();
            repeated.passRepeated(takes);
            for (const RightTake& t : takes) plain.rightAllocated(t);
        }
    }
    EXPECT_EQ(laidOnce.text(2), oneByOne.text(2));
    EXPECT_EQ(laidOnce.text(3), oneByOne.text(3));
    EXPECT_GT(oneByOne.text(2).size(), 10000u);
}

}  // namespace
}  // namespace flowacct::output
