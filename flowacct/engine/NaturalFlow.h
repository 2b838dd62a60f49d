// The first stage of every day: the day's diversions, the reservoir evaporation, the actual flow
// and gain of every reach, the smoothed gains and, on accounted days, the natural flow that the
// priority allocation shares out.
//
// The day loop calls prepareDay on every day (the lead-in days 1 to 4 included); it runs the
// steps from the lagged diversions to the gain smoothing, in this order. From day 5 on,
// accountDay calls naturalFlow first. All steps work on s.day.
#pragma once

#include "network/State.h"

namespace flowacct::engine {

// Daily preparation, every day: laggedDiversions .. smoothGains below, in order.
void prepareDay(network::State& s);

// Accounted days only (day 5 on): the day's reach gains and the natural flow of every reach.
void naturalFlow(network::State& s);

// Start-up: the gain history, the averaged gains and the projected gains start at 0.
void clearGainHistory(network::State& s);

// ---- The steps of prepareDay, in the order it runs them ----

// divCfs of every diversion from its series with the lag of its reach (0 before day 1).
void laggedDiversions(network::State& s);
// Canals measured together with the canal that contains them: the inner one is limited by the
// outer one and taken out of it; key diversion 8 is a third of key diversion 7.
void canalsMeasuredTogether(network::State& s);
// Reservoir contents, evaporation and precipitation depth of the reservoir's lagged day.
void reservoirDayValues(network::State& s);
// reachInflow, reachTotalDiversion (type-0 diversions) and reachNaturalFlow reset, then summed.
void reachSums(network::State& s);
// Surface area (thousands of acres) of reservoir k at a content in AF, interpolated in the
// area table (above the table, on its last interval with the fraction of the content).
float reservoirArea(int k, double content);
// reservoirEvapCfs of every reservoir from its earlier content and the day's depths.
void reservoirEvaporation(network::State& s);
// gainHistory moved one day older (at least five days are kept).
void shiftGainHistory(network::State& s);
// Reach 10's kind from its gauge record, then reachActualFlow in processing order
// (measured, computed with the reach-10 supplement, or projected with projectedGain).
void actualFlows(network::State& s);
// Today's gain of every reach from the water balance (gainHistory column 1).
void todaysGains(network::State& s);
// Month 1..12 of a day of year as the monthly tables take it (30.33 days a month).
int tableMonth(int dayOfYear);
// Lower valley: the gains of reaches 11 to 13 shared 23/38/39 above the month's base, with
// the measured tributaries and drains credited; the actual flows of reaches 11 and 12 follow.
void lowerValleyRedistribution(network::State& s);
// averagedGain moved one day older, today's average over reachAvgDays (today's gain alone
// when the reach's lagged day is not measured).
void smoothGains(network::State& s);

}  // namespace flowacct::engine
