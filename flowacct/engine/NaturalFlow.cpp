// The day's diversions, reservoir evaporation, reach flows and gains, and the natural flow.
// Working values are single precision; a double operand (the reservoir contents) makes the
// operation double and the result is rounded where it is stored.
#include "flowacct/engine/NaturalFlow.h"

#include <algorithm>
#include <cmath>

namespace flowacct::engine {

namespace {

using network::State;
namespace cap = network::cap;

// Surface area in thousands of acres: row n+1 is the area at n area steps of content.
constexpr float surfaceAreaTable[11][cap::reservoirs] = {
    {1.1f, 0.0f, 0.8f, 0.027f}, {1.7f, 0.8f, 1.2f, 0.041f}, {2.2f, 1.3f, 1.5f, 0.058f},
    {2.7f, 1.6f, 1.7f, 0.071f}, {3.1f, 1.9f, 1.9f, 0.078f}, {3.5f, 2.1f, 2.1f, 0.083f},
    {3.9f, 2.3f, 2.3f, 0.087f}, {4.2f, 2.5f, 2.5f, 0.091f}, {4.6f, 2.7f, 2.6f, 0.095f},
    {4.9f, 3.0f, 2.8f, 0.098f}, {4.9f, 3.1f, 2.9f, 0.103f}};
float surfaceArea(int row, int k) { return surfaceAreaTable[row - 1][k - 1]; }

// Content step between rows of the area table, thousands of AF.
constexpr float areaTableStep[cap::reservoirs] = {50.0f, 30.0f, 30.0f, 0.1f};

// cfs added to reach 10's computed flow, by month.
constexpr float reach10Supplement[12] = {85.0f,  90.0f,  75.0f,  75.0f,  175.0f, 230.0f,
                                         235.0f, 235.0f, 215.0f, 140.0f, 80.0f,  80.0f};
// Base gain of reach 11 by month, cfs.
constexpr float lowerValleyBase[12] = {0.0f,  0.0f,   0.0f,   0.0f,  60.0f, 80.0f,
                                       140.0f, 100.0f, 60.0f, 40.0f, 0.0f,  0.0f};

// A lagged day outside the tables reads every daily series as 0.
bool inTables(int d) { return d >= 1 && d <= cap::days; }

// Position of key diversion n; an entry that is not a position (a list run without accounted
// days may leave numbers unresolved) is taken as the empty position after the list.
int keyPos(const State& s, int n) {
    int p = s.k(n);
    if (p < 1 || p > cap::diversionSlots) return s.control.diversionCount + 1;
    return p;
}

// The inner canal ki is limited by the outer canal ko and taken out of it.
void innerCanal(State& s, int ko, int ki) {
    if (s.divCfs(ki) > s.divCfs(ko)) s.divCfs(ki) = s.divCfs(ko);
    s.divCfs(ko) = s.divCfs(ko) - s.divCfs(ki);
}

}  // namespace

void clearGainHistory(State& s) {
    s.gainHistory.fill(0.0f);
    s.averagedGain.fill(0.0f);
    s.projectedGain.fill(0.0f);
}

void laggedDiversions(State& s) {
    for (int i = 1; i <= s.control.diversionCount; ++i) {
        s.divCfs(i) = 0.0f;
        if (s.divReach(i) < 1) continue;
        int d = s.day + s.reachDivLag(s.divReach(i));
        if (inTables(d)) s.divCfs(i) = s.divFlowDaily(i, d);
    }
}

void canalsMeasuredTogether(State& s) {
    const int k1 = keyPos(s, 1), k2 = keyPos(s, 2), k3 = keyPos(s, 3), k4 = keyPos(s, 4);
    const int k5 = keyPos(s, 5), k6 = keyPos(s, 6), k7 = keyPos(s, 7), k8 = keyPos(s, 8);
    const int k24 = keyPos(s, 24);
    innerCanal(s, k1, k2);
    innerCanal(s, k1, k24);
    innerCanal(s, k3, k4);
    innerCanal(s, k5, k6);
    s.divCfs(k8) = s.divCfs(k7) / 3.0f;
    s.divCfs(k7) = s.divCfs(k7) - s.divCfs(k8);
    // The empty position after the list stands for every missing key diversion: it keeps 0.
    s.divCfs(s.control.diversionCount + 1) = 0.0f;
}

void reservoirDayValues(State& s) {
    const int doy = network::nonLeapDayOfYear(s, s.day);
    for (int k = 1; k <= s.control.reservoirCount; ++k) {
        const int d = s.day + s.resDayLag(k);
        s.evapDepth(k) = 0.0f;
        s.precipDepth(k) = 0.0f;
        s.reservoirContentPair(k, 1) = 0.0;
        s.reservoirContentPair(k, 2) = 0.0;
        if (d < 1) continue;
        if (k != 4 && doy >= 91 && doy <= 304) {
            // The evaporation reading of reservoir 2 serves reservoirs 1 to 3.
            float e = inTables(d) ? s.resEvapDaily(2, d) : 0.0f;
            if (e > -0.05f || e < -0.5f) {
                e = -0.175f;
                if (inTables(d)) s.resEvapDaily(2, d) = e;
            }
            if (e < 0.0f) s.evapDepth(k) = (k == 1) ? -0.95f * e : -e;
            const float p = inTables(d) ? s.resPrecipDaily(k, d) : 0.0f;
            if (p >= 0.1f) s.precipDepth(k) = p;
        }
        s.reservoirContentPair(k, 2) = inTables(d) ? s.resContentDaily(k, d) : 0.0;
        if (d - 1 >= 1) {
            s.reservoirContentPair(k, 1) = inTables(d - 1) ? s.resContentDaily(k, d - 1) : 0.0;
        } else {
            // The first day of the period has no earlier content: no change on that day.
            s.reservoirContentPair(k, 1) = s.reservoirContentPair(k, 2);
        }
    }
}

void reachSums(State& s) {
    s.reachInflow.fill(0.0f);
    s.reachTotalDiversion.fill(0.0f);
    s.reachNaturalFlow.fill(0.0f);
    for (int i = 1; i <= s.control.diversionCount; ++i) {
        if (s.divReach(i) >= 1 && s.divType(i) == 0)
            s.reachTotalDiversion(s.divReach(i)) += s.divCfs(i);
    }
}

float reservoirArea(int k, double content) {
    float x = static_cast<float>(content / static_cast<double>(areaTableStep[k - 1] * 1000.0f));
    if (x < 0.0f) x = 0.0f;
    // x truncated (in floating point first: a huge content must not overflow the whole number)
    const float whole = std::trunc(x);
    const float f = x - whole;
    const int n = whole > 9.0f ? 9 : static_cast<int>(whole);  // above the table: the last interval, with the fraction of x
    return surfaceArea(n + 1, k) + (surfaceArea(n + 2, k) - surfaceArea(n + 1, k)) * f;
}

void reservoirEvaporation(State& s) {
    for (int k = 1; k <= s.control.reservoirCount; ++k) {
        s.reservoirEvapCfs(k) = 0.0f;
        float net = 0.7f * s.evapDepth(k) - s.precipDepth(k);
        if (net < 0.0f) net = 0.0f;
        float area = 0.0f;
        if (areaTableStep[k - 1] > 0.0f && s.evapDepth(k) > 0.0f)
            area = reservoirArea(k, s.reservoirContentPair(k, 1));
        // thousands of acres times inches to AF, then AF to cfs
        s.reservoirEvapCfs(k) = area * net / 0.012f / 1.9835f;
    }
}

void shiftGainHistory(State& s) {
    for (int r = 1; r <= s.control.reachCount; ++r) {
        const int n = std::min(std::max(s.reachAvgDays(r), 5), cap::gainDays);
        for (int j = n - 1; j >= 1; --j) s.gainHistory(r, j + 1) = s.gainHistory(r, j);
    }
}

int tableMonth(int dayOfYear) {
    const int m = static_cast<int>(static_cast<float>(dayOfYear) / 30.33f + 1.0f);
    return std::clamp(m, 1, 12);
}

void actualFlows(State& s) {
    // Reach 10 is computed on the days its gauge record is missing, measured otherwise; the
    // record is that of the day whose flow the reach reads.
    const int d10 = s.day + s.reachFlowLag(10);
    s.reachKind(10) = (d10 >= 1 && d10 <= s.measuredDays) ? s.reach10Missing(d10) : 0;

    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (r <= 0) continue;
        const int d = s.day + s.reachFlowLag(r);
        if (d <= 0) {
            s.reachActualFlow(r) = 0.0f;
            continue;  // nothing passed downstream
        }
        if (d <= s.measuredDays) {
            s.reachActualFlow(r) = s.flowDaily(r, d);
            if (s.reachKind(r) == 1) {
                float q = s.reachInflow(r) - s.reachTotalDiversion(r);
                if (r == 10) q = q + reach10Supplement[tableMonth(s.dayOfYear(s.day)) - 1];
                if (q < 0.0f) q = 0.0f;
                s.reachActualFlow(r) = q;
            }
        } else {
            // Projected: the trend of the smoothed gain, fixed on the first projected day.
            const float evap = s.reachRes(r) > 0 ? s.reservoirEvapCfs(s.reachRes(r)) : 0.0f;
            if (d <= s.firstProjectedDay)
                s.projectedGain(r) = s.averagedGain(r, 1) +
                                     (s.averagedGain(r, 1) - s.averagedGain(r, 4)) / 3.0f;
            s.reachActualFlow(r) =
                s.reachInflow(r) - s.reachTotalDiversion(r) - evap + s.projectedGain(r);
        }
        if (s.reachDown(r) > 0) s.reachInflow(s.reachDown(r)) += s.reachActualFlow(r);
    }
}

void todaysGains(State& s) {
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (r <= 0) continue;
        float chg = 0.0f, evap = 0.0f;
        if (const int res = s.reachRes(r); res > 0) {
            chg = static_cast<float>((s.reservoirContentPair(res, 2) - s.reservoirContentPair(res, 1)) /
                                     static_cast<double>(1.9835f));
            s.reservoirChangeCfs(res) = chg;
            evap = s.reservoirEvapCfs(res);
        }
        // what leaves the reach (flow, storage gain, evaporation, diversions) less what enters
        s.gainHistory(r, 1) =
            chg + s.reachActualFlow(r) + evap - s.reachInflow(r) + s.reachTotalDiversion(r);
    }
}

void lowerValleyRedistribution(State& s) {
    const float base = lowerValleyBase[tableMonth(s.dayOfYear(s.day)) - 1];
    const float x = std::trunc(s.gainHistory(11, 1) + s.gainHistory(12, 1) + s.gainHistory(13, 1) - base);
    float tributaries = 0.0f;  // measured tributaries and drains of reach 11
    for (int r = 14; r <= 21; ++r) tributaries += s.reachActualFlow(r);
    s.gainHistory(11, 1) = 0.23f * x + base + tributaries;
    s.gainHistory(12, 1) = 0.38f * x + s.reachActualFlow(22);
    s.gainHistory(13, 1) = 0.39f * x + s.reachActualFlow(23) + s.reachActualFlow(24);
    s.reachActualFlow(11) = s.reachActualFlow(10) + s.gainHistory(11, 1) - s.reachTotalDiversion(11);
    s.reachActualFlow(12) = s.reachActualFlow(11) + s.gainHistory(12, 1) - s.reachTotalDiversion(12);
}

void smoothGains(State& s) {
    for (int r = 1; r <= s.control.reachCount; ++r) {
        s.averagedGain(r, 4) = s.averagedGain(r, 3);
        s.averagedGain(r, 3) = s.averagedGain(r, 2);
        s.averagedGain(r, 2) = s.averagedGain(r, 1);
        s.averagedGain(r, 1) = 0.0f;
        const int d = s.day + s.reachFlowLag(r);
        if (d > s.measuredDays) {
            s.averagedGain(r, 1) = s.gainHistory(r, 1);
        } else {
            const int n = std::clamp(s.reachAvgDays(r), 1, cap::gainDays);
            float sum = 0.0f;
            for (int j = 1; j <= n; ++j) sum += s.gainHistory(r, j) / static_cast<float>(n);
            s.averagedGain(r, 1) = sum;
        }
    }
}

void prepareDay(State& s) {
    laggedDiversions(s);        // the reach sums and the evaporation read them
    canalsMeasuredTogether(s);
    reservoirDayValues(s);
    reachSums(s);
    reservoirEvaporation(s);
    shiftGainHistory(s);
    actualFlows(s);             // upstream reaches first: their flows make the inflows below
    todaysGains(s);
    lowerValleyRedistribution(s);
    smoothGains(s);
}

void naturalFlow(State& s) {
    for (int r = 1; r <= s.control.reachCount; ++r) s.reachGain(r) = s.averagedGain(r, 1);
    for (int k = 1; k <= s.control.reachCount; ++k) {
        const int r = s.reachOrder(k);
        if (r <= 0 || s.reachKind(r) == 2) continue;
        s.reachNaturalFlow(r) += s.reachGain(r);
        if (s.reachDown(r) > 0) s.reachNaturalFlow(s.reachDown(r)) += s.reachNaturalFlow(r);
    }
}

}  // namespace flowacct::engine
