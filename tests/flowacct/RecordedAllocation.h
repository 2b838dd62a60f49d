// What the priority allocation told, in order, for the engine's tests: the traced takes (those
// of a repeated pass one by one, as the plain pass would have told them), the groups that gave
// up and the trace switches.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "flowacct/engine/AllocationReport.h"

namespace testalloc {

using flowacct::engine::RightTake;

struct Event {
    enum class Kind { take, gaveUp, traceOn, traceOff };
    Kind kind = Kind::take;
    RightTake take{};
    int date = 0, right = 0;  // of a group that gave up

    // The same event, the flows down to their bits.
    bool operator==(const Event& o) const {
        auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
        return kind == o.kind && take.right == o.take.right &&
               bits(take.remainingNaturalFlow) == bits(o.take.remainingNaturalFlow) &&
               bits(take.storageFlow) == bits(o.take.storageFlow) &&
               bits(take.prorationFactor) == bits(o.take.prorationFactor) && date == o.date && right == o.right;
    }
};

inline Event takeEvent(int right, float remaining, float storage, float factor) {
    return {Event::Kind::take, {right, remaining, storage, factor}};
}
inline Event gaveUpEvent(int date, int right) { return {Event::Kind::gaveUp, {}, date, right}; }
inline Event traceEvent(bool on) { return {on ? Event::Kind::traceOn : Event::Kind::traceOff}; }

struct RecordedAllocation final : flowacct::engine::AllocationReport {
    void rightAllocated(const RightTake& t) override { events.push_back({Event::Kind::take, t}); }
    void passRepeated(std::span<const RightTake> takes) override {
        ++repeatedPasses;
        for (const RightTake& t : takes) rightAllocated(t);
    }
    void groupGaveUp(int date, int right) override { events.push_back(gaveUpEvent(date, right)); }
    void traceSwitched(bool on) override { events.push_back(traceEvent(on)); }

    // The takes told, in order.
    std::vector<RightTake> takes() const {
        std::vector<RightTake> t;
        for (const Event& e : events)
            if (e.kind == Event::Kind::take) t.push_back(e.take);
        return t;
    }

    std::vector<Event> events;
    int repeatedPasses = 0;  // passes told as repeating the pass before
};

}  // namespace testalloc
