// The lines of the priority allocation in the report: a trace line per traced take, the
// iteration message of a group that gave up, and the message of a right out of order.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "flowacct/ReportStreams.h"
#include "flowacct/engine/AllocationReport.h"
#include "network/State.h"
#include "records/Problems.h"

namespace flowacct::output {

// What the allocation tells, written to the current stream (state.reportStream at the time).
class AllocationLines final : public engine::AllocationReport {
public:
    AllocationLines(ReportStreams& streams, const network::State& state) : streams_(streams), state_(state) {}

    void rightAllocated(const engine::RightTake& take) override;
    // The lines of the takes; takes the same as the last repeated pass's reuse its laid-out text.
    void passRepeated(std::span<const engine::RightTake> takes) override;
    void groupGaveUp(int date, int right) override;
    void traceSwitched(bool on) override;  // no line of its own

private:
    ReportStreams& streams_;
    const network::State& state_;
    std::vector<engine::RightTake> laidOutTakes_;  // the takes of the last repeated pass
    std::string laidOutText_;                      // and their lines
};

// The stop message of a right out of order (its date first, then the date of the right before).
std::string outOfOrderMessage(const engine::OutOfOrderRight& right);
// The problem of a right out of order (FLOWAC.RTS; its priority date found, the date above it
// expected), with that message: the run stops on it without the pause in the allocation, with it
// in the decree steps.
records::Problem outOfOrderProblem(const engine::OutOfOrderRight& right);

}  // namespace flowacct::output
