// What the priority allocation tells as it goes: the takes while the iteration trace is on, a
// sharing group that gave up, the trace switched on or off; and the out-of-order right that
// ends the run. The allocation says what happened; the report (flowacct/output/) lays out
// the lines and the driver stops the run.
#pragma once

#include <span>

namespace flowacct::engine {

// A right's take as the trace shows it: the right, and after its take its reach's remaining
// natural flow, its diversion's storage flow and its reach's proration factor.
struct RightTake {
    int right = 0;
    float remainingNaturalFlow = 0;
    float storageFlow = 0;
    float prorationFactor = 0;
};
static_assert(sizeof(RightTake) == sizeof(int) + 3 * sizeof(float), "takes compare by their bytes: no padding");

class AllocationReport {
public:
    // A take while the iteration trace is on (s.control.iterationTrace above 0).
    virtual void rightAllocated(const RightTake& take) = 0;
    // A traced pass of a sharing group that repeats the pass before it take for take: `takes`
    // are that pass's takes in order, as rightAllocated would have had them one by one.
    virtual void passRepeated(std::span<const RightTake> takes) = 0;
    // The group that ends at `right` (priority date `date`) did not settle in 25 passes.
    virtual void groupGaveUp(int date, int right) = 0;
    // The allocation switched the iteration trace on (a group past its pass 20) or off (a
    // group that gave up).
    virtual void traceSwitched(bool on) = 0;

protected:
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
