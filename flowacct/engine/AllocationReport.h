// What the priority allocation tells as it goes: the takes while the iteration trace is on (and
// every take when its report asks for them), a sharing group that gave up, the trace switched
// on or off; and the out-of-order right that ends the run. The allocation says what happened;
// the report (flowacct/output/) lays out the lines and the driver stops the run.
#pragma once

#include <cstdint>
#include <span>

namespace flowacct::engine {

// Acre-feet in a cfs flowing for a day: the conversion of every volume of the allocation.
inline constexpr float acreFeetPerCfsDay = 1.9835f;

// The limit a take met. A take of less than the right asked for met the water; one of all it
// asked for met the limit of its own that made it ask for less than its available flow (or
// that leaves it no room at all), or none.
enum class TakeLimit : std::int32_t {
    none,              // it asked for all its available flow and took it
    water,             // the natural flow: its reach's share of a shortage (a proration factor
                       // below 1), the remaining flow of its reach or of a reach below it (or the
                       // convergence reach ran out before its group), for an operational right
                       // what its reach carries for it
    canalNeed,         // a canal right: its diversion needs less than its available flow
    ownVolume,         // a canal right: its volume limit leaves less room
    storageRightFull,  // a storage right: the storage right it accrues to has less room (or is
                       // not in use)
};

// The limit's name as the code names it ("none", "water", "canalNeed", "ownVolume",
// "storageRightFull"), for reports of the takes.
constexpr const char* takeLimitName(TakeLimit l) {
    switch (l) {
        case TakeLimit::none: return "none";
        case TakeLimit::water: return "water";
        case TakeLimit::canalNeed: return "canalNeed";
        case TakeLimit::ownVolume: return "ownVolume";
        case TakeLimit::storageRightFull: return "storageRightFull";
    }
    return "";
}

// A right's take as the trace shows it: the right, and after its take its reach's remaining
// natural flow, its diversion's storage flow and its reach's proration factor.
struct RightTake {
    int right = 0;
    float remainingNaturalFlow = 0;
    float storageFlow = 0;
    float prorationFactor = 0;
};
static_assert(sizeof(RightTake) == sizeof(int) + 3 * sizeof(float), "takes compare by their bytes: no padding");

// A right's take as a report of every take has it: the trace's figures, and the take itself:
// what the right asked for (its available flow before the take, or less by a limit of its own),
// what it took, and the limit it met.
struct Take : RightTake {
    float asked = 0;
    float taken = 0;
    TakeLimit limit = TakeLimit::none;
};

class AllocationReport {
public:
    // A take while the iteration trace is on (s.control.iterationTrace above 0): a line of it.
    virtual void rightAllocated(const RightTake& take) = 0;
    // A traced pass of a sharing group that repeats the pass before it take for take: `takes`
    // are that pass's takes in order, as rightAllocated would have had them one by one.
    virtual void passRepeated(std::span<const RightTake> takes) = 0;
    // The group that ends at `right` (priority date `date`) did not settle in 25 passes.
    virtual void groupGaveUp(int date, int right) = 0;
    // The allocation switched the iteration trace on (a group past its pass 20) or off (a
    // group that gave up).
    virtual void traceSwitched(bool on) = 0;

    // Every take the allocation works out, traced or not, when everyTake is set (an option of
    // the run; off, nothing of it is worked out). A traced take is told here and to
    // rightAllocated. The takes not worked out are not told: those of a pass in which no right
    // of the group asks for anything while the trace is off, and those of a pass that repeats
    // the pass before it (which take nothing; told through passRepeated while the trace is on).
    // The rights after the group at which the convergence reach ran out are told as takes of
    // nothing.
    virtual void rightTook(const Take&) {}
    bool everyTake = false;

protected:
    AllocationReport() = default;
    AllocationReport(const AllocationReport&) = default;
    AllocationReport& operator=(const AllocationReport&) = default;
    ~AllocationReport() = default;
};

// A right whose priority date is below that of the right before it, and not a decree date
// that restarts a block: the rights list is not in priority order and the run ends. Thrown
// by the allocation (priorityGroupEnd) and by the decree steps.
struct OutOfOrderRight {
    enum class Step { allocation, decreeSteps };
    int date = 0;           // the right's date
    int followingDate = 0;  // the date of the right before it
    Step foundIn = Step::allocation;
};

}  // namespace flowacct::engine
