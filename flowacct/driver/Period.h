// The day loop: the days of a period accounted one after another on a state, and what happened
// told as it happens (each day, each take, the stop of a rights list out of order). The
// programs, the checker's run in memory and the view's re-run all account their period here.
#pragma once

#include <optional>
#include <span>

#include "flowacct/engine/AllocationReport.h"
#include "network/State.h"

namespace flowacct {

// What the day loop tells of the days (the takes go to an engine::AllocationReport).
class DayObserver {
public:
    // Day s.day accounted (day 5 on: the lead-in days 1 to 4 are only prepared), before the
    // end-of-day storage rule; s.day > s.measuredDays on a projected day.
    virtual void dayAccounted(network::State& s) { (void)s; }
    // The end-of-day storage rule done on day s.day; `ruleApplied` when it applied (the storage
    // note). The state is the one the next day starts from.
    virtual void dayEnded(network::State& s, bool ruleApplied) { (void)s, (void)ruleApplied; }
    // The allocation of day s.day found the rights list out of order: the period ends there,
    // the day not accounted.
    virtual void stopped(network::State& s, const engine::OutOfOrderRight& right) { (void)s, (void)right; }

protected:
    DayObserver() = default;
    DayObserver(const DayObserver&) = default;
    DayObserver& operator=(const DayObserver&) = default;
    ~DayObserver() = default;
};

// Both in one (a tool's observer): the days, and the takes, each told or ignored.
class PeriodObserver : public engine::AllocationReport, public DayObserver {
public:
    void rightAllocated(const engine::RightTake&) override {}
    void passRepeated(std::span<const engine::RightTake>) override {}
    void groupGaveUp(int, int) override {}
    void traceSwitched(bool) override {}

protected:
    PeriodObserver() = default;
    PeriodObserver(const PeriodObserver&) = default;
    PeriodObserver& operator=(const PeriodObserver&) = default;
    ~PeriodObserver() = default;
};

// How a period is accounted.
struct PeriodOptions {
    // Every take told to the report (engine::AllocationReport::rightTook), not only those of
    // the iteration trace; the trace itself stays as the control file and the allocation set it.
    bool everyTake = false;
};

// How the period ended: every day accounted, or the rights list out of order on day `day`.
struct PeriodEnd {
    std::optional<engine::OutOfOrderRight> outOfOrder;
    int day = 0;  // the last day accounted (0 for none), or the day of the stop
};

// Days 1 to s.lastDay on s (after the start-up and engine::clearGainHistory): each day
// prepared, from day 5 on accounted, `days` told, the end-of-day storage rule, `days` told
// again. The allocation tells `takes` what it does. s.day is left one past s.lastDay (at a
// stop, at the day of the stop).
PeriodEnd accountPeriod(network::State& s, engine::AllocationReport& takes, DayObserver& days,
                        PeriodOptions options = {});
inline PeriodEnd accountPeriod(network::State& s, PeriodObserver& observer, PeriodOptions options = {}) {
    return accountPeriod(s, observer, observer, options);
}

}  // namespace flowacct
