// The day loop, in the order of the day: the daily preparation, the day's accounting, the
// end-of-day storage rule.
#include "flowacct/driver/Period.h"

#include "flowacct/engine/Day.h"
#include "flowacct/engine/NaturalFlow.h"
#include "flowacct/engine/StorageUse.h"

namespace flowacct {

PeriodEnd accountPeriod(network::State& s, engine::AllocationReport& takes, DayObserver& days, PeriodOptions options) {
    takes.everyTake = options.everyTake;
    PeriodEnd end;
    for (s.day = 1; s.day <= s.lastDay; ++s.day) {
        engine::prepareDay(s);
        if (s.day < 5) continue;  // lead-in days: lags and gain averages need earlier days
        try {
            engine::accountDay(s, takes);
        } catch (const engine::OutOfOrderRight& right) {
            end.outOfOrder = right;
            end.day = s.day;
            days.stopped(s, right);
            return end;
        }
        days.dayAccounted(s);
        days.dayEnded(s, engine::endOfDayStorageRule(s));
        end.day = s.day;
    }
    return end;
}

}  // namespace flowacct
