#include "flowacct/input/DailyFiles.h"

#include <string>

#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace flowacct::input {

using network::State;
using records::Layout;

namespace {

constexpr int lastDataNumber = 13213000;  // records numbered above it are not data
constexpr float flowLimit = 9000000.0f;   // flows, diversions, contents of this or more are out of range
constexpr float evapLimit = 90000.0f;     // evaporation and precipitation

// Flow record: gauge, flag, year, day of year, flow (the eight further flows are not read).
constexpr Layout flowRecord{"I8, A1, I4, I3, F7.0"};
// Diversion record: number, flag, date key, diversion (the eight further values are not read).
constexpr Layout diversionRecord{"I8, A1, I7, F7.0"};
// Reservoir record: gauge, flag, date key, content, evaporation, precipitation.
constexpr Layout reservoirRecord{"I8, A1, I7, 3F7.0"};

constexpr Layout flowWrongDate{"'1 FLOW STATION NUMBER', I10, 'WRONG DATE FOR DAY', I10"};
constexpr Layout flowTooHigh{"' STATION NUMBER  ', I10, '     HAS FLOW GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout flowMissing{"' REACH NUMBER ', I10, ' MISSING ON DAY', I10, 5X, 'REACH NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout divWrongDate{"'1DIVERSION NUMBER ', I10, ' WRONG DATE FOR DAY', I10"};
constexpr Layout divTooHigh{"' DIVERSION NUMBER', I10, '     HAS FLOW GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout divMissing{"' DIVERSION NUMBER ', I10, ' MISSING ON DAY', I10, 5X, 'DIVERSION NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resWrongDate{"'1RESERVOIR NUMBER', I10, ' WRONG DATE FOR DAY', I10"};
constexpr Layout resContentTooHigh{"' RESERVOIR NUMBER', I10, ' HAS CONTENTS GREATER THAN 9000000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resPrecipTooHigh{"' RESERVOIR NUMBER', I10, ' HAS PRECIPITATION GREATER THAN90000 ON DAY,', I10, ' ,ZERO VALUE ASSUMED.'"};
constexpr Layout resEvapTooHigh{"' RESERVOIR NUMBER', I10, ' HAS EVAPORATION GREATER THAN 90000 ON DAY', I10, ' ,PREVIOUS DAY VALUE ASSUMED.'"};
constexpr Layout resMissing{"' RESERVOIR NUMBER', I10, '  MISSING ON DAY', I10, 5X, 'RESERVOIR NUMBER', I10, '  READ INSTEAD. PREVIOUS DAY VALUE ASSUMED.'"};
constexpr const char* firstDayError = " ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED";

// Gauges that may be absent outside the irrigation season (reaches 14 to 24).
constexpr int offSeasonStation[11] = {13210810, 13210824, 13210831, 13210835, 13210849, 13210980,
                                      13210986, 13210988, 13211445, 13212550, 13212890};

bool isOffSeasonStation(int g) {
    for (int n : offSeasonStation)
        if (n == g) return true;
    return false;
}

// One record of a daily file as the readers use it.
struct Daily {
    int number = 0;
    int dateKey = 0;
    double value = 0;  // flow, diversion or content
    float evap = 0, precip = 0;
};

// The record read but not yet matched, offered to the next gauge, diversion or reservoir.
class Pending {
public:
    Pending(platform::InputFile& file, const Layout& layout, bool flows, bool reservoirs)
        : file_(file), layout_(layout), flows_(flows), reservoirs_(reservoirs) {}
    // The pending record, or the next one of the file; nothing at its end.
    const Daily* take() {
        if (held_) return &rec_;
        records::Record& r = record_;
        if (!file_.read(layout_, r)) return nullptr;
        rec_.number = r.i(0);
        if (flows_) {
            rec_.dateKey = r.i(2) * 1000 + r.i(3);
            year_ = r.i(2);
            dayOfYear_ = r.i(3);
            rec_.value = r.f(4);
        } else {
            rec_.dateKey = r.i(2);
            rec_.value = reservoirs_ ? r.d(3) : r.f(3);
            if (reservoirs_) {
                rec_.evap = r.f(4);
                rec_.precip = r.f(5);
            }
        }
        held_ = true;
        return &rec_;
    }
    void used() { held_ = false; }  // the record is matched (or passed over)
    int year() const { return year_; }
    int dayOfYear() const { return dayOfYear_; }

private:
    platform::InputFile& file_;
    const Layout& layout_;
    bool flows_, reservoirs_;
    Daily rec_;
    records::Record record_;  // room for reading a line, reused from line to line
    bool held_ = false;
    int year_ = 0, dayOfYear_ = 0;
};

}  // namespace

bool inIrrigationSeason(int year, int dayOfYear) {
    const int leap = network::isLeapYear(year) ? 1 : 0;
    return dayOfYear >= 91 + leap && dayOfYear <= 288 + leap;
}

FlowFileEnd readDailyFlows(State& s, platform::InputFile& hsf, ReportStreams& streams) {
    Pending p(hsf, flowRecord, true, false);
    for (int i = 1; i <= network::cap::days; ++i) {
        s.measuredDays = i - 1;
        s.reach10Missing(i) = 0;
        int replaced = 0;
        for (int k = 1; k <= s.control.flowStationCount; ++k) {
            const int j = s.gaugedReach(k);
            const int g = s.flowStationNo(j);
            const Daily* rec;
            for (;;) {
                rec = p.take();
                if (!rec) return {p.year(), p.dayOfYear()};  // the end of the file ends the flow reading
                if (rec->number > lastDataNumber) {
                    p.used();
                    continue;
                }
                if (k == 1) {
                    s.dateKey(i) = rec->dateKey;
                    s.yearOf(i) = p.year();
                    s.dayOfYear(i) = p.dayOfYear();
                }
                if (rec->number > g) break;
                if (rec->dateKey != s.dateKey(i)) {
                    stopRun(streams, s, records::format(flowWrongDate, rec->number, s.dateKey(i)), true);
                }
                if (rec->number < g) {  // an extra gauge
                    p.used();
                    continue;
                }
                break;
            }
            if (rec->number == g) {
                const float flow = static_cast<float>(rec->value);
                if (flow < flowLimit || i == 1) {
                    s.flowDaily(j, i) = flow;
                } else {
                    s.flowDaily(j, i) = s.flowDaily(j, i - 1);
                    streams.line(s.reportStream, flowTooHigh, g, rec->dateKey);
                }
                p.used();
                continue;
            }
            // Gauge g is missing from the day; the record stays pending.
            if (j == 10) {
                s.reach10Missing(i) = 1;
                s.flowDaily(10, i) = 0;
                continue;
            }
            if (!inIrrigationSeason(s.yearOf(i), s.dayOfYear(i)) && isOffSeasonStation(g)) {
                s.flowDaily(j, i) = 0;
                continue;
            }
            // The missing line, and with a stop its message after it (both to standard error).
            const std::string missing = records::format(flowMissing, g, rec->dateKey, rec->number);
            if (i == 1) stopRun(streams, s, missing + firstDayError, true);
            if (replaced == 11) stopRun(streams, s, missing + " MISSING FLOWS EXCEED 10 ", false);
            streams.write(s.reportStream, missing);
            s.flowDaily(j, i) = s.flowDaily(j, i - 1);
            ++replaced;
        }
    }
    s.measuredDays = network::cap::days;
    return {p.year(), p.dayOfYear()};
}

void readDailyDiversions(State& s, platform::InputFile& hsd, ReportStreams& streams) {
    Pending p(hsd, diversionRecord, false, false);
    // Outside the season a record kept pending for its number is compared by number only.
    bool heldForNumber = false;
    int i = 1;
    for (; i <= network::cap::days; ++i) {
        if (inIrrigationSeason(s.yearOf(i), s.dayOfYear(i))) {
            int replaced = 0;
            for (int k = 1; k <= s.control.diversionCount; ++k) {
                if (k == s.keyDiversion(8) || s.divType(k) > 0 || s.divType(k) == -1) continue;
                const Daily* rec;
                for (;;) {
                    rec = p.take();
                    if (!rec) {
                        s.lastDiversionDay = i - 1;
                        return;
                    }
                    if (rec->number > lastDataNumber || rec->number < s.divNumber(k)) {
                        p.used();
                        continue;
                    }
                    break;
                }
                if (rec->number == s.divNumber(k)) {
                    if (rec->dateKey != s.dateKey(i)) {
                        stopRun(streams, s, records::format(divWrongDate, rec->number, s.dateKey(i)), true);
                    }
                    const float flow = static_cast<float>(rec->value);
                    if (flow < flowLimit || i == 1) {
                        s.divFlowDaily(k, i) = flow;
                    } else {
                        s.divFlowDaily(k, i) = s.divFlowDaily(k, i - 1);
                        streams.line(s.reportStream, divTooHigh, s.divNumber(k), rec->dateKey);
                    }
                    p.used();
                    heldForNumber = false;
                    continue;
                }
                heldForNumber = true;
                const std::string missing = records::format(divMissing, s.divNumber(k), rec->dateKey, rec->number);
                if (i == 1) stopRun(streams, s, missing + firstDayError, true);
                if (replaced == 51) stopRun(streams, s, missing + " MISSING DIVERSIONS EXCEED 50", false);
                streams.write(s.reportStream, missing);
                s.divFlowDaily(k, i) = s.divFlowDaily(k, i - 1);
                ++replaced;
            }
        } else {
            for (int k = 1; k <= s.control.diversionCount; ++k) {
                const Daily* rec = p.take();
                if (!rec) {
                    s.lastDiversionDay = i - 1;
                    return;
                }
                // A record held for its number is not checked for its date again.
                bool numberOnly = heldForNumber;
                bool otherDay = false;
                for (;;) {
                    if (!numberOnly && rec->dateKey != s.dateKey(i)) {
                        otherDay = true;
                        break;
                    }
                    numberOnly = false;
                    if (rec->number >= s.divNumber(k)) break;
                    p.used();
                    rec = p.take();
                    if (!rec) {
                        s.lastDiversionDay = i - 1;
                        return;
                    }
                }
                if (otherDay) {  // the record waits; the rest of the day keeps 0
                    heldForNumber = false;
                    break;
                }
                if (rec->number == s.divNumber(k)) {
                    s.divFlowDaily(k, i) = static_cast<float>(rec->value);
                    p.used();
                    heldForNumber = false;
                } else {
                    heldForNumber = true;  // above: diversion k keeps 0 for the day
                }
            }
        }
    }
    s.lastDiversionDay = i - 1;
}

void readDailyReservoirs(State& s, platform::InputFile& hsr, ReportStreams& streams) {
    Pending p(hsr, reservoirRecord, false, true);
    for (int i = 1; i <= network::cap::days; ++i) {
        for (int k = 1; k <= s.control.reservoirCount; ++k) {
            const int g = s.resStationNo(k);
            const Daily* rec;
            for (;;) {
                rec = p.take();
                if (!rec) return;  // the end of the file ends the reservoir reading
                if (rec->number > lastDataNumber || rec->number < g) {
                    p.used();
                    continue;
                }
                break;
            }
            if (rec->number == g) {
                if (rec->dateKey != s.dateKey(i)) {
                    stopRun(streams, s, records::format(resWrongDate, rec->number, s.dateKey(i)), false);
                }
                if (rec->value < 9000000.0 || i == 1) {
                    s.resContentDaily(k, i) = rec->value;
                } else {
                    s.resContentDaily(k, i) = s.resContentDaily(k, i - 1);
                    streams.line(s.reportStream, resContentTooHigh, g, rec->dateKey);
                }
                if (rec->evap < evapLimit || i == 1) {
                    s.resEvapDaily(k, i) = rec->evap;
                    if (rec->precip < evapLimit || i == 1) {
                        s.resPrecipDaily(k, i) = rec->precip;
                    } else {
                        s.resPrecipDaily(k, i) = 0;
                        streams.line(s.reportStream, resPrecipTooHigh, g, rec->dateKey);
                    }
                } else {  // the day's precipitation is not taken either
                    s.resEvapDaily(k, i) = s.resEvapDaily(k, i - 1);
                    streams.line(s.reportStream, resEvapTooHigh, g, rec->dateKey);
                }
                p.used();
                continue;
            }
            // Reservoir k is missing from the day; the record stays pending.
            const std::string missing = records::format(resMissing, g, rec->dateKey, rec->number);
            if (i == 1) stopRun(streams, s, missing + firstDayError, false);
            streams.write(s.reportStream, missing);
            s.resContentDaily(k, i) = s.resContentDaily(k, i - 1);
            s.resEvapDaily(k, i) = s.resEvapDaily(k, i - 1);
        }
    }
}

void fillProjectedDays(State& s) {
    if (s.control.projectedDays < 1) return;
    for (int i = s.firstProjectedDay; i <= s.lastDay; ++i) {
        for (int k = 1; k <= s.control.reservoirCount; ++k) {
            s.resEvapDaily(k, i) = s.resEvapDaily(k, s.measuredDays);
            s.resContentDaily(k, i) = s.resContentDaily(k, s.measuredDays);
            s.resPrecipDaily(k, i) = 0;
        }
        if (i > s.lastDiversionDay)
            for (int k = 1; k <= s.control.diversionCount; ++k)
                s.divFlowDaily(k, i) = s.divFlowDaily(k, s.lastDiversionDay);
    }
}

}  // namespace flowacct::input
