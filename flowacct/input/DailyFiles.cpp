#include "flowacct/input/DailyFiles.h"

#include <string>

#include "flowacct/input/InputError.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace flowacct::input {

using formats::flow::DiversionDayRecord;
using formats::flow::FlowRecord;
using formats::flow::ReservoirDayRecord;
using network::State;
using records::Layout;

namespace {

constexpr int lastDataNumber = 13213000;  // records numbered above it are not data
constexpr float flowLimit = 9000000.0f;   // flows, diversions, contents of this or more are out of range
constexpr float evapLimit = 90000.0f;     // evaporation and precipitation
constexpr int mostMissingFlows = 10;      // of a day's gauges, repaired
constexpr int mostMissingDiversions = 50;

using Quantity = records::Problem::Quantity;

// Gauges that may be absent outside the irrigation season (reaches 14 to 24).
constexpr int offSeasonStation[11] = {13210810, 13210824, 13210831, 13210835, 13210849, 13210980,
                                      13210986, 13210988, 13211445, 13212550, 13212890};

bool isOffSeasonStation(int g) {
    for (int n : offSeasonStation)
        if (n == g) return true;
    return false;
}

// The record of a daily file read but not yet matched, offered to the next gauge, diversion or
// reservoir; with the file's sink and report, what each reader of the three files shares.
template <class Rec>
class Reading {
public:
    Reading(State& s, platform::InputFile& file, records::ProblemSink& sink, ReadingReport& report)
        : s(s), file_(file), sink_(sink), report_(report) {}

    // The pending record, or the next one of the file; nothing at its end.
    const Rec* take() {
        if (held_) return &rec_;
        std::size_t length = 0;
        if (!readRecordOf(file_, rec_, record_, sink_, &length)) return nullptr;
        // a line cut short reads its missing columns as blanks: said, never acted on
        if (length < static_cast<std::size_t>(Rec::read.lastColumn()))
            sink_.warning(shortLine(file_, static_cast<int>(length), Rec::read, formats::namesOf<Rec>));
        held_ = true;
        return &rec_;
    }
    void used() { held_ = false; }  // the record is matched (or passed over)
    const Rec& last() const { return rec_; }  // the last record read

    // A fault that stops the run at the pending record (the run's sink does not return).
    void error(records::Problem problem) { sink_.error(std::move(problem)); }
    // A repair, told once to the report.
    void repaired(const records::Problem& repair) { report_.valueRepaired(repair); }
    platform::InputFile& file() { return file_; }

    State& s;

private:
    platform::InputFile& file_;
    records::ProblemSink& sink_;
    ReadingReport& report_;
    Rec rec_;
    records::Record record_;  // room for reading a line not of the plain kind, reused
    bool held_ = false;
};

// ---- Gauge flows

using FlowReading = Reading<FlowRecord>;

// The record of gauge g on day i: the records numbered above the data and the extra gauges of
// the day (their date checked) are passed over; each record offered to the day's first gauge
// fixes the day's date. Nothing at the end of the file.
const FlowRecord* flowRecordFor(FlowReading& in, int i, bool firstGauge, int g) {
    State& s = in.s;
    for (;;) {
        const FlowRecord* rec = in.take();
        if (!rec) return nullptr;
        if (rec->gauge > lastDataNumber) {
            in.used();
            continue;
        }
        if (firstGauge) {
            s.dateKey(i) = rec->dateKey();
            s.yearOf(i) = rec->year;
            s.dayOfYear(i) = rec->dayOfYear;
        }
        if (rec->gauge > g) return rec;
        if (rec->dateKey() != s.dateKey(i))
            in.error(dailyWrongDate(in.file(), DailyFile::flows, rec->gauge, rec->dateKey(), s.dateKey(i)));
        if (rec->gauge < g) {  // an extra gauge
            in.used();
            continue;
        }
        return rec;
    }
}

// Gauge g of reach j is missing from day i (rec, of a later gauge, stays pending): reach 10
// and, outside the season, the gauges that may be absent take 0; any other the day before's
// flow, with a message. Missing on day 1, or more than ten in a day, stops the run.
void missingFlow(FlowReading& in, int i, int j, int g, const FlowRecord& rec, int& replaced) {
    State& s = in.s;
    if (j == 10) {
        s.reach10Missing(i) = 1;
        s.flowDaily(10, i) = 0;
        return;
    }
    if (!inIrrigationSeason(s.yearOf(i), s.dayOfYear(i)) && isOffSeasonStation(g)) {
        s.flowDaily(j, i) = 0;
        return;
    }
    // The missing line, and with a stop its message after it (both to standard error).
    if (i == 1) in.error(dailyMissing(in.file(), DailyFile::flows, g, rec.dateKey(), rec.gauge, true));
    if (replaced == mostMissingFlows + 1)
        in.error(tooManyMissing(in.file(), DailyFile::flows, g, rec.dateKey(), rec.gauge, mostMissingFlows));
    in.repaired(dailyMissing(in.file(), DailyFile::flows, g, rec.dateKey(), rec.gauge, false));
    s.flowDaily(j, i) = i > 1 ? s.flowDaily(j, i - 1) : 0;
    ++replaced;
}

// The flows of day i; false when the file ends first (the day does not count).
bool readFlowDay(FlowReading& in, int i) {
    State& s = in.s;
    s.reach10Missing(i) = 0;
    int replaced = 0;
    for (int k = 1; k <= s.control.flowStationCount; ++k) {
        const int j = s.gaugedReach(k);
        const int g = s.flowStationNo(j);
        const FlowRecord* rec = flowRecordFor(in, i, k == 1, g);
        if (!rec) return false;
        if (rec->gauge != g) {
            missingFlow(in, i, j, g, *rec, replaced);
            continue;
        }
        if (rec->flow < flowLimit || i == 1) {
            s.flowDaily(j, i) = rec->flow;
        } else {
            s.flowDaily(j, i) = s.flowDaily(j, i - 1);
            in.repaired(dailyTooHigh(in.file(), Quantity::flow, g, rec->dateKey()));
        }
        in.used();
    }
    return true;
}

// ---- Diversions

// What the pending diversion record was left for. One passed over for its number belongs to a
// later diversion of its day: offered again outside the season, it is not checked for its date.
enum class Left { used, forLaterDiversion, forLaterDay };

struct DiversionReading : Reading<DiversionDayRecord> {
    using Reading::Reading;
    Left left = Left::used;
};

// The diversions read on a day of the irrigation season: every diversion but the key diversion
// 8 and those of types above 0 and -1. A missing one keeps the day before's diversion, with a
// message; missing on day 1, or more than 50 in a day, stops the run. False when the file ends.
bool readSeasonDay(DiversionReading& in, int i) {
    State& s = in.s;
    int replaced = 0;
    for (int k = 1; k <= s.control.diversionCount; ++k) {
        if (k == s.keyDiversion(8) || s.divType(k) > 0 || s.divType(k) == -1) continue;
        const int number = s.divNumber(k);
        const DiversionDayRecord* rec;
        for (;;) {  // records not of data, or of diversions not in the list, are passed over
            rec = in.take();
            if (!rec) return false;
            if (rec->divNumber <= lastDataNumber && rec->divNumber >= number) break;
            in.used();
        }
        if (rec->divNumber == number) {
            if (rec->dateKey != s.dateKey(i))
                in.error(dailyWrongDate(in.file(), DailyFile::diversions, rec->divNumber, rec->dateKey, s.dateKey(i)));
            if (rec->diversion < flowLimit || i == 1) {
                s.divFlowDaily(k, i) = rec->diversion;
            } else {
                s.divFlowDaily(k, i) = s.divFlowDaily(k, i - 1);
                in.repaired(dailyTooHigh(in.file(), Quantity::diversion, number, rec->dateKey));
            }
            in.used();
            in.left = Left::used;
            continue;
        }
        in.left = Left::forLaterDiversion;
        if (i == 1) in.error(dailyMissing(in.file(), DailyFile::diversions, number, rec->dateKey, rec->divNumber, true));
        if (replaced == mostMissingDiversions + 1)
            in.error(tooManyMissing(in.file(), DailyFile::diversions, number, rec->dateKey, rec->divNumber,
                                    mostMissingDiversions));
        in.repaired(dailyMissing(in.file(), DailyFile::diversions, number, rec->dateKey, rec->divNumber, false));
        s.divFlowDaily(k, i) = i > 1 ? s.divFlowDaily(k, i - 1) : 0;
        ++replaced;
    }
    return true;
}

// The diversions of a day outside the season: every diversion, taken as the file has it. A
// diversion with no record keeps 0; the first record of another day ends the day (the rest
// keep 0). False when the file ends.
bool readOffSeasonDay(DiversionReading& in, int i) {
    State& s = in.s;
    for (int k = 1; k <= s.control.diversionCount; ++k) {
        const DiversionDayRecord* rec = in.take();
        if (!rec) return false;
        bool checkDate = in.left != Left::forLaterDiversion;
        for (;;) {  // the records of diversions before k are passed over
            if (checkDate && rec->dateKey != s.dateKey(i)) {
                in.left = Left::forLaterDay;
                return true;
            }
            checkDate = true;
            if (rec->divNumber >= s.divNumber(k)) break;
            in.used();
            rec = in.take();
            if (!rec) return false;
        }
        if (rec->divNumber == s.divNumber(k)) {
            s.divFlowDaily(k, i) = rec->diversion;
            in.used();
            in.left = Left::used;
        } else {
            in.left = Left::forLaterDiversion;  // diversion k keeps 0 for the day
        }
    }
    return true;
}

// ---- Reservoirs

using ReservoirReading = Reading<ReservoirDayRecord>;

// Reservoir k's record of day i: contents, evaporation and precipitation out of range are
// repaired with a message (a high evaporation also drops the day's precipitation).
void storeReservoir(ReservoirReading& in, int i, int k, const ReservoirDayRecord& rec) {
    State& s = in.s;
    const int g = rec.resStationNo;
    if (rec.dateKey != s.dateKey(i)) in.error(dailyWrongDate(in.file(), DailyFile::reservoirs, g, rec.dateKey, s.dateKey(i)));
    if (rec.content < 9000000.0 || i == 1) {
        s.resContentDaily(k, i) = rec.content;
    } else {
        s.resContentDaily(k, i) = s.resContentDaily(k, i - 1);
        in.repaired(dailyTooHigh(in.file(), Quantity::content, g, rec.dateKey));
    }
    if (rec.evaporation < evapLimit || i == 1) {
        s.resEvapDaily(k, i) = rec.evaporation;
        if (rec.precipitation < evapLimit || i == 1) {
            s.resPrecipDaily(k, i) = rec.precipitation;
        } else {
            s.resPrecipDaily(k, i) = 0;
            in.repaired(dailyTooHigh(in.file(), Quantity::precipitation, g, rec.dateKey));
        }
    } else {  // the day's precipitation is not taken either
        s.resEvapDaily(k, i) = s.resEvapDaily(k, i - 1);
        in.repaired(dailyTooHigh(in.file(), Quantity::evaporation, g, rec.dateKey));
    }
}

}  // namespace

bool inIrrigationSeason(int year, int dayOfYear) {
    const int leap = network::isLeapYear(year) ? 1 : 0;
    return dayOfYear >= 91 + leap && dayOfYear <= 288 + leap;
}

FlowFileEnd readDailyFlows(State& s, platform::InputFile& hsf, records::ProblemSink& sink, ReadingReport& report) {
    FlowReading in(s, hsf, sink, report);
    for (int i = 1; i <= network::cap::days; ++i) {
        s.measuredDays = i - 1;
        if (!readFlowDay(in, i)) return {in.last().year, in.last().dayOfYear};  // the end of the file ends the period
    }
    s.measuredDays = network::cap::days;
    return {in.last().year, in.last().dayOfYear};
}

void readDailyDiversions(State& s, platform::InputFile& hsd, records::ProblemSink& sink, ReadingReport& report) {
    DiversionReading in(s, hsd, sink, report);
    int i = 1;
    for (; i <= network::cap::days; ++i) {
        const bool more = inIrrigationSeason(s.yearOf(i), s.dayOfYear(i)) ? readSeasonDay(in, i) : readOffSeasonDay(in, i);
        if (!more) break;
    }
    s.lastDiversionDay = i - 1;
}

void readDailyReservoirs(State& s, platform::InputFile& hsr, records::ProblemSink& sink, ReadingReport& report) {
    ReservoirReading in(s, hsr, sink, report);
    for (int i = 1; i <= network::cap::days; ++i) {
        for (int k = 1; k <= s.control.reservoirCount; ++k) {
            const int g = s.resStationNo(k);
            const ReservoirDayRecord* rec;
            for (;;) {
                rec = in.take();
                if (!rec) return;  // the end of the file ends the reservoir reading
                if (rec->resStationNo <= lastDataNumber && rec->resStationNo >= g) break;
                in.used();
            }
            if (rec->resStationNo == g) {
                storeReservoir(in, i, k, *rec);
                in.used();
                continue;
            }
            // Reservoir k is missing from the day; the record stays pending.
            if (i == 1) in.error(dailyMissing(in.file(), DailyFile::reservoirs, g, rec->dateKey, rec->resStationNo, true));
            in.repaired(dailyMissing(in.file(), DailyFile::reservoirs, g, rec->dateKey, rec->resStationNo, false));
            s.resContentDaily(k, i) = i > 1 ? s.resContentDaily(k, i - 1) : 0;
            s.resEvapDaily(k, i) = i > 1 ? s.resEvapDaily(k, i - 1) : 0;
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
