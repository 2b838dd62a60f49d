// The allocation's lines in the report, laid out as the allocation tells what it does.
#include "flowacct/output/AllocationLines.h"

#include <cstring>

#include "records/Fixed.h"
#include "records/Write.h"

namespace flowacct::output {

namespace {

// F10.3 has room for ten characters: 999999.999 as a float becomes 1000000.000, which needs
// eleven, and prints as asterisks.
constexpr records::Layout traceLine{"' ', I5, 2F10.3, F10.7"};
// The I10 is filled with the date given to groupGaveUp, the I6 with its right.
constexpr records::Layout iterationLine{
    "' NUMBER OF ITERATIONS TO SATISFY', I10, ' RIGHTS HAS EXCEEDED 25', ' - RIGHT NUMBER', I6"};
constexpr records::Layout outOfOrderLine{"'1', '   RIGHT', I10, ' FOLLOWING', I10, ' IS OUT OF ORDER'"};

// Compares bytes, not values: 0.0 and -0.0 are equal as floats but print with different signs, so
// text laid out for one must not be reused for the other. The empty test keeps memcmp from being
// handed a null pointer.
bool sameTakes(std::span<const engine::RightTake> a, const std::vector<engine::RightTake>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

}  // namespace

void AllocationLines::rightAllocated(const engine::RightTake& t) {
    streams_.fixedLine<traceLine>(state_.reportStream, t.right, t.remainingNaturalFlow, t.storageFlow,
                                  t.prorationFactor);
}

void AllocationLines::passRepeated(std::span<const engine::RightTake> takes) {
    // A group's repeated passes all tell the same takes: laid out once, written for each.
    if (!sameTakes(takes, laidOutTakes_)) {
        // Takes and text must change together, because the next call judges by the takes alone
        // whether the text still holds.
        laidOutTakes_.assign(takes.begin(), takes.end());
        laidOutText_.clear();
        for (const engine::RightTake& t : takes)
            records::appendFixed<traceLine>(laidOutText_, t.right, t.remainingNaturalFlow, t.storageFlow,
                                            t.prorationFactor);
    }
    streams_.write(state_.reportStream, laidOutText_);
}

void AllocationLines::groupGaveUp(int date, int right) {
    streams_.fixedLine<iterationLine>(state_.reportStream, date, right);
}

void AllocationLines::traceSwitched(bool) {}

std::string outOfOrderMessage(const engine::OutOfOrderRight& right) {
    return records::format(outOfOrderLine, right.date, right.followingDate);
}

records::Problem outOfOrderProblem(const engine::OutOfOrderRight& right) {
    records::Problem p;
    p.kind = records::Problem::Kind::outOfOrder;
    p.file = "FLOWAC.RTS";
    p.dateFound = right.date;
    // For a right of 18990101 listed after one of 19100101, the date found is 18990101 and the
    // date expected 19100101.
    p.dateExpected = right.followingDate;
    p.message = outOfOrderMessage(right);
    p.pause = right.foundIn == engine::OutOfOrderRight::Step::decreeSteps;
    return p;
}

}  // namespace flowacct::output
