/*
 * Reads daily records of gauges, diversions and reservoirs into days of lines, and makes single
 * records of the same three kinds from value texts. The kind selects a format definition, and the
 * columns are looked up in it by value name, so reading and writing share one layout. readDaily
 * groups the lines of a file by day and insists on ascending dates. dailyRecord puts the texts, in
 * the order of valueFields, into their columns and reads the line back to prove it; a text must
 * fit its field, which fieldText can see to. Finished files go to putInPlace together.
 */
#include "Daily.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/Definition.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "Dates.h"
#include "PlaceFiles.h"
#include "platform/Files.h"
#ifdef _WIN32
#include "platform/Windows.h"
#endif
#include "records/Read.h"

namespace import {

using formats::flow::DiversionDayRecord;
using formats::flow::FlowRecord;
using formats::flow::ReservoirDayRecord;

namespace {

// flowLimit serves for flows, diversions and reservoir contents alike, depthLimit for evaporation
// and precipitation.
constexpr double flowLimit = 9000000, depthLimit = 90000;  // the readers' ranges
// The highest number that counts as data. readDaily lets a record above it neither open a new day
// nor break the order of dates.
constexpr int lastDataNumber = 13213000;

// The columns of the value `name` of a definition: its place among the definition's named
// values, and that field's columns in the layout.
records::Layout::Columns columnsOf(const formats::Definition& def, std::string_view name) {
    // k counts the names passed so far and is the index of the field in the layout. In "a b c" the
    // name c is reached with k = 2. This needs the names to be separated by exactly one blank.
    int k = 0;
    std::size_t at = 0;
    const std::string_view fields = def.fields;
    while (at < fields.size()) {
        std::size_t end = fields.find(' ', at);
        if (end == std::string_view::npos) end = fields.size();
        if (fields.substr(at, end - at) == name) return def.layout.columnsOf(k);
        ++k;
        at = end + 1;
    }
    // Reached only when a name used here is not in the definition; stopping is better than writing
    // into the wrong columns.
    throw ImportError(std::string(def.file) + ": its definition names no value " + std::string(name));
}

// A record of Rec from a line, as the programs' readers take it: the plain kind straight, any
// other through the layout.
template <class Rec>
Rec readLine(std::string_view line, std::string_view file, int lineNo) {
    Rec r;
    // When the line is not of the plain kind, the fields are taken one by one through the layout,
    // and an unreadable one is reported with its columns.
    if (Rec::fromPlain(line, r)) return r;
    records::Record fields;
    try {
        fields.load(Rec::read, line, records::Where{file, lineNo});
    } catch (const records::ReadError& e) {
        throw ImportError(place(e.file(), e.line(), e.firstColumn()) + "columns " + std::to_string(e.firstColumn()) + "-" +
                          std::to_string(e.lastColumn()) + ": \"" + e.text() + "\" is not a number (field " + e.field() +
                          "); the programs would stop here too");
    }
    return Rec::from(fields);
}

// The text put right-justified into the columns `c` of `line`.
void putField(std::string& line, records::Layout::Columns c, const std::string& text) {
    // Columns count from 1 and include the last, so 11 to 17 are seven characters from offset 10.
    // The text must not be longer than the field: the difference of the sizes is unsigned and
    // would wrap round to a huge count of blanks.
    const std::size_t width = static_cast<std::size_t>(c.last - c.first + 1);
    // A line that ends before the field does is first filled with blanks, so that the replacement
    // lies wholly inside it.
    if (line.size() < static_cast<std::size_t>(c.last)) line.resize(static_cast<std::size_t>(c.last), ' ');
    line.replace(static_cast<std::size_t>(c.first - 1), width, std::string(width - text.size(), ' ') + text);
}

// The line ends must go before putField works on the line, since padding added behind them would
// leave them in the middle of the record.
std::string withoutEnd(std::string&& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return std::move(line);
}

// ---- Each file kind in one place: its definition's members read and written by name.

DailyLine flowLine(std::string_view line, std::string_view file, int lineNo) {
    // The line's own text is kept beside the values read from it.
    const FlowRecord r = readLine<FlowRecord>(line, file, lineNo);
    return {r.gauge, r.dateKey(), {r.flow}, std::string(line), lineNo};
}
DailyLine diversionLine(std::string_view line, std::string_view file, int lineNo) {
    const DiversionDayRecord r = readLine<DiversionDayRecord>(line, file, lineNo);
    return {r.divNumber, r.dateKey, {r.diversion}, std::string(line), lineNo};
}
DailyLine reservoirLine(std::string_view line, std::string_view file, int lineNo) {
    const ReservoirDayRecord r = readLine<ReservoirDayRecord>(line, file, lineNo);
    // The three values stand in the same order as in valueFields, so an index means the same value
    // in both.
    return {r.resStationNo, r.dateKey, {r.content, r.evaporation, r.precipitation}, std::string(line), lineNo};
}

// Lets the record type lay out the line, then puts the caller's text over the value, so that the
// digits stand in the file as given and not as reformatted.
std::string flowRecord(int number, int dateKey, char flag, const ValueTexts& t) {
    FlowRecord r;
    r.gauge = number;
    r.flag = flag;
    // The key holds the year and the day of the year: 2012153 is split into 2012 and 153.
    r.year = dateKey / 1000;
    r.dayOfYear = dateKey % 1000;
    r.flow = std::strtof(t[0].c_str(), nullptr);
    std::string line = withoutEnd(r.line());
    putField(line, columnsOf(formats::flow::dailyFlowsDefinition, "flow"), t[0]);
    // Reads the finished line as any other line of the file is read. Both numbers come from the
    // same text, so the exact comparison of the flow below is intended; a difference means that
    // the field does not hold what was given.
    const FlowRecord back = readLine<FlowRecord>(line, "FLOWAC.HSF", 0);
    if (back.gauge != r.gauge || back.dateKey() != r.dateKey() || back.flow != r.flow)
        throw ImportError("FLOWAC.HSF: the record of gauge " + std::to_string(number) + " made as \"" + line +
                          "\" does not read back as written");
    return line;
}
// Works as flowRecord does, but this record keeps the date key whole and needs no splitting.
std::string diversionRecord(int number, int dateKey, char flag, const ValueTexts& t) {
    DiversionDayRecord r;
    r.divNumber = number;
    r.flag = flag;
    r.dateKey = dateKey;
    r.diversion = std::strtof(t[0].c_str(), nullptr);
    std::string line = withoutEnd(r.line());
    putField(line, columnsOf(formats::flow::dailyDiversionsDefinition, "diversion"), t[0]);
    const DiversionDayRecord back = readLine<DiversionDayRecord>(line, "FLOWAC.HSD", 0);
    if (back.divNumber != r.divNumber || back.dateKey != r.dateKey || back.diversion != r.diversion)
        throw ImportError("FLOWAC.HSD: the record of diversion " + std::to_string(number) + " made as \"" + line +
                          "\" does not read back as written");
    return line;
}
std::string reservoirRecord(int number, int dateKey, char flag, const ValueTexts& t) {
    ReservoirDayRecord r;
    r.resStationNo = number;
    r.flag = flag;
    r.dateKey = dateKey;
    // The content is converted in double precision and the two depths in single. The comparison
    // after reading back is exact, so a conversion in another precision could fail it for a value
    // such as 0.1.
    r.content = std::strtod(t[0].c_str(), nullptr);
    r.evaporation = std::strtof(t[1].c_str(), nullptr);
    r.precipitation = std::strtof(t[2].c_str(), nullptr);
    std::string line = withoutEnd(r.line());
    const formats::Definition& def = formats::flow::dailyReservoirsDefinition;
    // All three texts are in place before the line is read back, so one check covers the whole
    // record.
    putField(line, columnsOf(def, "content"), t[0]);
    putField(line, columnsOf(def, "evaporation"), t[1]);
    putField(line, columnsOf(def, "precipitation"), t[2]);
    const ReservoirDayRecord back = readLine<ReservoirDayRecord>(line, "FLOWAC.HSR", 0);
    if (back.resStationNo != r.resStationNo || back.dateKey != r.dateKey || back.content != r.content ||
        back.evaporation != r.evaporation || back.precipitation != r.precipitation)
        throw ImportError("FLOWAC.HSR: the record of reservoir " + std::to_string(number) + " made as \"" + line +
                          "\" does not read back as written");
    return line;
}

int widthOf(const formats::Definition& def, const char* name) {
    const records::Layout::Columns c = columnsOf(def, name);
    return c.last - c.first + 1;
}

}  // namespace

// Gives the value fields as they stand in the line, without the blanks around them. A blank field,
// or one that begins beyond the end of a short line, gives an empty text, so the result has one
// entry for each value field whatever the line's length.
std::vector<std::string> fieldTexts(Kind kind, std::string_view line) {
    const formats::Definition& def = kind == Kind::Gauge       ? formats::flow::dailyFlowsDefinition
                                     : kind == Kind::Diversion ? formats::flow::dailyDiversionsDefinition
                                                               : formats::flow::dailyReservoirsDefinition;
    std::vector<std::string> out;
    for (const ValueField& f : valueFields(kind)) {
        const records::Layout::Columns c = columnsOf(def, f.name);
        std::string_view t = line.size() >= static_cast<std::size_t>(c.first)
                                 ? line.substr(static_cast<std::size_t>(c.first - 1), static_cast<std::size_t>(c.last - c.first + 1))
                                 : std::string_view();
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        out.emplace_back(t);
    }
    return out;
}

const char* dailyFileName(Kind kind) {
    switch (kind) {
        case Kind::Gauge: return formats::flow::dailyFlowsDefinition.file.data();
        case Kind::Diversion: return formats::flow::dailyDiversionsDefinition.file.data();
        case Kind::Reservoir: return formats::flow::dailyReservoirsDefinition.file.data();
    }
    return "";
}

// The order of the entries is the order of the texts that dailyRecord expects: for a reservoir the
// content, then evaporation, then precipitation. The lists are static, so the reference returned
// stays valid after the call.
const std::vector<ValueField>& valueFields(Kind kind) {
    using formats::flow::dailyDiversionsDefinition;
    using formats::flow::dailyFlowsDefinition;
    using formats::flow::dailyReservoirsDefinition;
    static const std::vector<ValueField> flow{{"flow", Field::Flow, flowLimit, 2, widthOf(dailyFlowsDefinition, "flow")}};
    static const std::vector<ValueField> diversion{
        {"diversion", Field::Flow, flowLimit, 2, widthOf(dailyDiversionsDefinition, "diversion")}};
    static const std::vector<ValueField> reservoir{
        {"content", Field::Content, flowLimit, 1, widthOf(dailyReservoirsDefinition, "content")},
        {"evaporation", Field::Depth, depthLimit, 3, widthOf(dailyReservoirsDefinition, "evaporation")},
        {"precipitation", Field::Depth, depthLimit, 3, widthOf(dailyReservoirsDefinition, "precipitation")}};
    return kind == Kind::Gauge ? flow : kind == Kind::Diversion ? diversion : reservoir;
}

// Uses one text for a gauge or a diversion and three for a reservoir. Each must already fit the
// width given by valueFields; fieldText returns such a text, or an empty one when it cannot.
std::string dailyRecord(Kind kind, int number, int dateKey, char flag, const ValueTexts& texts) {
    switch (kind) {
        case Kind::Gauge: return flowRecord(number, dateKey, flag, texts);
        case Kind::Diversion: return diversionRecord(number, dateKey, flag, texts);
        case Kind::Reservoir: return reservoirRecord(number, dateKey, flag, texts);
    }
    return "";
}

DailyFile readDaily(Kind kind, const std::string& path) {
    DailyFile f;
    f.kind = kind;
    f.path = path;
    // A missing file is not an error: the result has exists false and no days, which a caller can
    // tell from an empty file, where exists is true.
    if (!platform::fileExists(path)) return f;
    f.exists = true;
    platform::InputFile in = platform::InputFile::open(path);
    std::string_view line;
    while (in.next(line)) {
        DailyLine d = kind == Kind::Gauge ? flowLine(line, in.name(), in.lineNo())
                      : kind == Kind::Diversion ? diversionLine(line, in.name(), in.lineNo())
                                                : reservoirLine(line, in.name(), in.lineNo());
        // A record numbered above the data goes with the day it stands in, whatever its date.
        const bool data = d.number <= lastDataNumber;
        // A day is opened by the first line of the file and by each data record with another date
        // than the current day's. With records dated 2012153, 2012153 and 2012154, the first and
        // the third open a day.
        if (f.days.empty() || (data && d.dateKey != f.days.back().dateKey)) {
            // A step back, such as 2012153 after 2012154, is refused and not sorted here. A gap
            // between days is accepted.
            if (!f.days.empty() && data && d.dateKey < f.days.back().dateKey)
                throw ImportError(place(in.name(), in.lineNo()) + "date " + tools::isoDateAndKey(d.dateKey) + " after " +
                                  tools::isoDateAndKey(f.days.back().dateKey) +
                                  ": the file's days are not in ascending order; put them in order first");
            for (const DailyDay& earlier : f.days)
                if (data && earlier.dateKey == d.dateKey)
                    throw ImportError(place(in.name(), in.lineNo()) + "date " + tools::isoDateAndKey(d.dateKey) +
                                      " again after other days: the file's days are not in ascending order");
            f.days.push_back({data ? d.dateKey : 0, {}});
        }
        if (data && f.days.back().dateKey == 0) f.days.back().dateKey = d.dateKey;
        // Lines are added in the order of the file, so each day keeps its records as they stood.
        f.days.back().lines.push_back(std::move(d));
    }
    return f;
}

// Takes an optional sign, digits and at most one point, with at least one digit: "5.", ".5" and
// "-3" pass, while "", "+", ".", "1e3" and "1.2.3" do not. Blanks are refused as well.
bool isDecimal(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digit = true;
        else if (t[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

// Shortens a decimal to fit the width without changing its value: only zeros that carry nothing, a
// plus sign or the point may go. The result is empty if the text is not a decimal or still does
// not fit; it is never rounded.
std::string fieldText(std::string_view t, int width) {
    if (!isDecimal(t)) return "";
    std::string sign;
    if (t[0] == '-' || t[0] == '+') {
        if (t[0] == '-') sign = "-";
        t.remove_prefix(1);
    }
    const std::size_t point = t.find('.');
    std::string whole(t.substr(0, point)), fraction(point == std::string_view::npos ? "" : t.substr(point + 1));
    // "007" becomes "7". For "000" nothing is found and the whole text is erased, which is why a
    // "0" is put back below.
    whole.erase(0, whole.find_first_not_of('0'));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::size_t w = static_cast<std::size_t>(width);
    if (fraction.empty()) {
        const std::string number = sign + (whole.empty() ? "0" : whole);
        // The point is written if there is room, so "12.0" becomes "12.". With a width of 7,
        // "1234567" has no room for it and goes out without.
        if (number.size() + 1 <= w) return number + ".";
        return number.size() <= w ? number : "";  // no point: F7.0 takes the digits as they stand
    }
    std::string text = sign + (whole.empty() ? "0" : whole) + "." + fraction;
    // For example "-0.125" has six characters; in a field of five it becomes "-.125".
    if (text.size() > w && whole.empty()) text = sign + "." + fraction;  // the leading zero is not needed
    return text.size() <= w ? text : "";
}

int nextDay(int dateKey) { return tools::nextDayKey(dateKey); }

// Passes all the files on in one call, so that they are placed as one set, and returns the list of
// kept files that the call reports.
std::vector<std::string> putInPlace(const std::vector<NewFile>& files) {
    std::vector<tools::PlacedFile> set;
    for (const NewFile& f : files) set.push_back({f.path, f.text});
    try {
        return tools::placeFiles(set, tools::Existing::Kept).kept;
    } catch (const platform::FileError& e) {
        throw ImportError(e.what());  // nothing was changed
    }
}

}  // namespace import
