// The source files, told apart by their content: RDB daily values, WaterML 2.0, the Water Data
// API's daily values (GeoJSON or CSV) and CSV in long or wide form.
#include <algorithm>
#include <cctype>
#include <cstring>

#include <nlohmann/json.hpp>
#ifdef FLOWAC_WATERML
#include <pugixml.hpp>
#endif

#include "Dates.h"
#include "Readings.h"

namespace import {

std::string place(std::string_view file, int line, int column) {
    std::string p(file);
    if (line > 0) p += ":" + std::to_string(line);
    if (line > 0 && column > 0) p += ":" + std::to_string(column);
    return p + ": ";
}

// A feature number wins over a line: readGeoJson numbers its readings by feature and sets no line,
// while the other readers set line and column.
std::string placeOf(const Source& source, const Reading& reading) {
    return reading.feature > 0 ? source.file + ": feature " + std::to_string(reading.feature) + ": "
                               : place(source.file, reading.line, reading.column);
}

// These are the same words that readStations accepts in the kind column, so a message can be
// matched to the table. The empty text is reached only by a value outside the enumerators.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Gauge: return "gauge";
        case Kind::Diversion: return "diversion";
        case Kind::Reservoir: return "reservoir";
    }
    return "";
}

namespace {

// Strips spaces, tabs and carriage returns but not line feeds. The result is a view into the
// caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The lines of a text, each without its line end (LF or CR LF); a byte-order mark dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
    // sourceFormat drops the mark only from its own view, so it has to go here again; left in, it
    // would become part of the first header cell and "agency_cd" or "date" would not match.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        // A last line without a line feed runs to the end of the text. A closing line feed adds no
        // empty line: "a\nb" and "a\nb\n" both give two. Blank lines in between are kept, because
        // the readers take index + 1 as the line number.
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view l = text.substr(at, nl - at);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        at = nl + 1;
    }
    return lines;
}

// The parts of `s` between the separators, into `out` (its room kept from line to line).
void split(std::string_view s, char sep, std::vector<std::string_view>& out) {
    // Empty parts are kept, so "a\t\tb" gives three, and an empty `s` gives one empty part. There
    // is thus always a first part, which readRdb relies on when it looks at cells[0].
    out.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t p = s.find(sep, at);
        out.push_back(s.substr(at, p == std::string_view::npos ? std::string_view::npos : p - at));
        if (p == std::string_view::npos) return;
        at = p + 1;
    }
}
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    split(s, sep, out);
    return out;
}

// The date key of a source's day: YYYY-MM-DD (a time after it, as "T00:00:00-07:00", is the
// same day), a date key as 2024154, or M/D/YYYY as spreadsheets write it.
std::optional<int> dayOf(std::string_view text) {
    text = trim(text);
    // The date is taken as written, with no shift for the time zone: "2024-06-02T00:00:00-07:00"
    // becomes "2024-06-02".
    if (text.size() > 10 && (text[10] == 'T' || text[10] == ' ')) text = text.substr(0, 10);
    if (std::optional<int> k = tools::parseDate(text)) return k;
    const std::vector<std::string_view> mdy = split(text, '/');
    // The year must have four digits, so 6/2/24 is refused rather than read as the year 24.
    if (mdy.size() == 3 && mdy[2].size() == 4) {
        int v[3];
        for (int i = 0; i < 3; ++i) {
            // Digits only, and at most four of them, keep std::stoi from throwing or overflowing.
            // Whether the month and day exist is left to dateKeyOf.
            if (mdy[i].empty() || mdy[i].size() > 4 || mdy[i].find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            v[i] = std::stoi(std::string(mdy[i]));
        }
        // Month comes first in the text but the year goes first in the call: 6/2/2024 becomes
        // dateKeyOf(2024, 6, 2), day 154 of a leap year.
        return tools::dateKeyOf(v[2], v[0], v[1]);
    }
    return std::nullopt;
}

// For the readers that know a line and column. readGeoJson calls dayOf itself, since it can name
// only a feature.
int dayOrThrow(std::string_view text, std::string_view file, int line, int column) {
    if (std::optional<int> k = dayOf(text)) return *k;
    throw ImportError(place(file, line, column) + "\"" + std::string(text) +
                      "\" is not a date (YYYY-MM-DD, M/D/YYYY, or year x 1000 + day of year)");
}

// ---- RDB: comment lines (#), a header row, a row of widths and types, tab-separated rows.

// The value column's name is [ts_]PPPPP_SSSSS: parameter and statistic codes at its end; its
// qualification codes are in the column of the same name with "_cd" after it.
bool valueColumn(std::string_view name, std::string& parameter, std::string& statistic) {
    // Eleven is five digits, an underscore and five digits. For "134225_00060_00003" the tail is
    // "00060_00003". The outputs are written only once every test has passed. A "_cd" column fails
    // here: the tail of "00060_00003_cd" is "60_00003_cd", with no underscore at index 5.
    if (name.size() < 11) return false;
    const std::string_view tail = name.substr(name.size() - 11);
    if (tail[5] != '_') return false;
    for (int i : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10})
        if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return false;
    // Anything before the codes must end in an underscore, or a longer run of digits such as
    // "1200060_00003" would be cut to its last five and taken for a parameter.
    if (name.size() > 11 && name[name.size() - 12] != '_') return false;
    parameter = std::string(tail.substr(0, 5));
    statistic = std::string(tail.substr(6));
    return true;
}

// Goes through the lines once, carrying the current header's column positions along, and adds one
// reading per data row and value column. An empty cell still makes a reading, with an empty value.
void readRdb(Source& src, const std::vector<std::string_view>& lines) {
    struct Column {
        int value, code;
        std::string parameter, statistic;
    };
    std::vector<std::string_view> header;
    std::vector<Column> columns;
    int site = -1, date = -1;
    bool widths = false;  // the widths row is next
    std::vector<std::string_view> cells;
    std::vector<int> starts;
    src.readings.reserve(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n) + 1;
        const std::string_view line = lines[n];
        if (line.empty() || line[0] == '#') continue;
        split(line, '\t', cells);
        // Tested before the widths row and the cell count, so a new header is recognised wherever
        // it stands, even if it has another number of columns than the last one.
        if (cells[0] == "agency_cd") {  // a header (each site's block may have its own)
            header = cells;
            // Positions from the previous block must not survive, as the new header may order its
            // columns differently or lack some of them.
            columns.clear();
            site = date = -1;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                // A code position of -1 means that no qualification column was found; the
                // reading's codes are then left unset.
                Column col{static_cast<int>(c), -1, "", ""};
                if (cells[c] == "site_no") site = static_cast<int>(c);
                else if (cells[c] == "datetime") date = static_cast<int>(c);
                else if (valueColumn(cells[c], col.parameter, col.statistic)) {
                    for (std::size_t d = 0; d < cells.size(); ++d)
                        if (cells[d] == std::string(cells[c]) + "_cd") col.code = static_cast<int>(d);
                    columns.push_back(col);
                }
            }
            // Only the site and the date are required. Under a header without value columns the
            // rows are still checked but yield no readings.
            if (site < 0 || date < 0)
                throw ImportError(place(src.file, lineNo) + "the header names no site_no or no datetime column");
            widths = true;
            continue;
        }
        if (header.empty())
            throw ImportError(place(src.file, lineNo) + "a row before the header row (agency_cd, site_no, datetime, ...)");
        if (widths) {  // 5s 15s 20d 14n 10s
            widths = false;
            continue;
        }
        // The count must match exactly. This keeps every cells[...] index below in range and stops
        // a row with a lost or extra tab from putting values under the wrong column.
        if (cells.size() != header.size())
            throw ImportError(place(src.file, lineNo) + std::to_string(cells.size()) + " tab-separated cells, the header has " +
                              std::to_string(header.size()));
        // Start columns are counted in bytes from 1, a tab counting as one: "USGS", an eight-digit
        // site and a date start at 1, 6 and 15.
        int column = 1;
        starts.clear();
        for (std::string_view c : cells) {
            starts.push_back(column);
            column += static_cast<int>(c.size()) + 1;
        }
        // One date serves all value columns of the row, so a bad date is reported once, at its own
        // cell, before any reading of the row is added.
        const int key = dayOrThrow(cells[date], src.file, lineNo, starts[date]);
        for (const Column& col : columns) {
            Reading r;
            r.sourceId = std::string(trim(cells[site]));
            r.parameter = col.parameter;
            r.statistic = col.statistic;
            r.dateKey = key;
            r.values = {std::string(trim(cells[col.value]))};
            if (col.code >= 0) r.codes = std::string(trim(cells[col.code]));
            r.line = lineNo;
            r.column = starts[col.value];
            src.readings.push_back(std::move(r));
        }
    }
}

// ---- CSV: the Water Data API's daily values, long form (date,id,value / date,id,content,
// evaporation,precipitation, optional flag) and wide form (date, then one column per source id).

int columnOf(const std::vector<std::string>& header, std::string_view name) {
    // `name` must be given in lower case, since only the header's side is lowered and trimmed. The
    // first match wins, and the -1 for an absent column is understood by the cell and at helpers
    // in readCsv.
    for (std::size_t c = 0; c < header.size(); ++c)
        if (lower(trim(header[c])) == name) return static_cast<int>(c);
    return -1;
}

// Shared by sourceFormat and readCsv, so that both make the same decision about a file. The
// station may be named by either of two columns.
bool isApiHeader(const std::vector<std::string>& h) {
    return columnOf(h, "time") >= 0 && columnOf(h, "value") >= 0 &&
           (columnOf(h, "monitoring_location_id") >= 0 || columnOf(h, "time_series_id") >= 0);
}

// The API's approval status as a code of the RDB kind: Provisional P, Approved A.
std::string approvalCode(std::string_view status) {
    // A status other than these two is passed on trimmed but otherwise as written; an empty one
    // stays empty.
    const std::string s = lower(trim(status));
    if (s == "provisional") return "P";
    if (s == "approved") return "A";
    return std::string(trim(status));
}

// The separator appears only between two non-empty parts: "P" and "ICE" give "P:ICE", while "" and
// "ICE" give "ICE" without a leading colon.
std::string joinCodes(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + ":" + b;
}

// The API writes a list of qualifiers as ["ICE","EQUIP"] or ICE,EQUIP (a JSON list in a cell).
std::string qualifierCodes(std::string_view q) {
    // Works on single characters rather than parsing JSON: ["ICE","EQUIP"] loses its brackets and
    // quotes and its comma becomes a colon, giving ICE:EQUIP. Text already joined by colons, as
    // jsonText makes it from a list, passes unchanged.
    std::string out;
    for (char c : q) {
        if (c == '[' || c == ']' || c == '"' || c == '\'' || c == ' ') continue;
        out += c == ',' ? ':' : c;
    }
    return out;
}

// One loop serves all the CSV layouts. The header alone decides which one applies, and the column
// positions found there hold for every row.
void readCsv(Source& src, const std::vector<std::string_view>& lines) {
    std::size_t first = 0;
    while (first < lines.size() && (trim(lines[first]).empty() || lines[first][0] == '#')) ++first;
    // Without a header line there is nothing to read, and the source is left with no readings
    // rather than refused.
    if (first == lines.size()) return;
    const std::vector<std::string> header = csvCells(lines[first], src.file, static_cast<int>(first) + 1);
    const bool api = isApiHeader(header);
    // Only the API's files have their date column looked up. In the others it is the first column,
    // which sourceFormat has already required to be named date.
    const int date = api ? columnOf(header, "time") : 0;
    const int id = api ? columnOf(header, "monitoring_location_id") : columnOf(header, "id");
    const int series = columnOf(header, "time_series_id");
    const int value = columnOf(header, "value"), flag = columnOf(header, "flag");
    const int content = columnOf(header, "content"), evap = columnOf(header, "evaporation"),
              precip = columnOf(header, "precipitation");
    const int parameter = columnOf(header, "parameter_code"), statistic = columnOf(header, "statistic_id"),
              unit = columnOf(header, "unit_of_measure"), approval = columnOf(header, "approval_status"),
              qualifier = columnOf(header, "qualifier");
    // The id must be the second column. That separates "date,id,value" from a wide header such as
    // "date,101,102", whose cells after the first are themselves station ids. Content, evaporation
    // and precipitation must all be present for the reservoir layout.
    const bool reservoirs = !api && id == 1 && content >= 0 && evap >= 0 && precip >= 0;
    const bool longForm = !api && id == 1 && (value >= 0 || reservoirs);
    // Replaces the plain "CSV" that sourceFormat gave with the layout actually found.
    src.format = api ? "Water Data API CSV" : reservoirs ? "CSV (reservoirs)" : longForm ? "CSV (long form)" : "CSV (wide form)";
    std::vector<std::string> cells;
    std::vector<int> starts;  // the column where each cell begins
    // A wide row gives one reading per column after the date. The header has at least one cell, as
    // csvCells never returns none, so the subtraction cannot wrap.
    src.readings.reserve((lines.size() - first) * (api || longForm ? 1 : header.size() - 1));
    for (std::size_t n = first + 1; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n) + 1;
        if (trim(lines[n]).empty()) continue;
        csvCells(lines[n], src.file, lineNo, cells, starts);
        // Only extra cells are an error, since they have no column to belong to. A row may be
        // shorter than the header; its missing cells read as empty.
        if (cells.size() > header.size())
            throw ImportError(place(src.file, lineNo) + std::to_string(cells.size()) + " cells, the header has " +
                              std::to_string(header.size()));
        // An absent column (-1) and a cell beyond the end of a short row both read as empty, so
        // optional columns need no test of their own below.
        auto cell = [&](int c) { return c >= 0 && c < static_cast<int>(cells.size()) ? std::string(trim(cells[c])) : std::string(); };
        // Falls back to column 1 where the cell does not exist, so that a message still has a
        // position.
        auto at = [&](int c) { return c >= 0 && c < static_cast<int>(starts.size()) ? starts[c] : 1; };
        const int key = dayOrThrow(cell(date), src.file, lineNo, at(date));
        Reading r;
        r.dateKey = key;
        r.line = lineNo;
        if (api || longForm) {
            // An API file may name its stations by time_series_id alone; the long form always has
            // an id column at this point.
            r.sourceId = cell(id >= 0 ? id : series);
            if (r.sourceId.empty())
                throw ImportError(place(src.file, lineNo, at(id)) + "no station id");
            if (reservoirs) {
                r.reservoirRow = true;
                // The order content, evaporation, precipitation is fixed here whatever the order
                // in the file, and the reading's column points at the content.
                r.values = {cell(content), cell(evap), cell(precip)};
                r.column = at(content);
            } else {
                r.values = {cell(value)};
                r.column = at(value);
            }
            // This holds for the long form and reservoirs; for the API the codes are replaced
            // below by its approval status and qualifiers.
            r.codes = cell(flag);
            if (api) {
                r.parameter = cell(parameter);
                r.statistic = cell(statistic);
                r.unit = cell(unit);
                r.codes = joinCodes(approvalCode(cell(approval)), qualifierCodes(cell(qualifier)));
            }
            src.readings.push_back(std::move(r));
            continue;
        }
        // The date and line are copied from `r`, and the station id comes from the header. A row
        // "2024-06-02,5" under "date,101,102" gives 5 for 101 and an empty value for 102.
        for (int c = 1; c < static_cast<int>(header.size()); ++c) {  // wide form
            Reading w = r;
            w.sourceId = std::string(trim(header[c]));
            w.values = {cell(c)};
            w.column = at(c);
            src.readings.push_back(std::move(w));
        }
    }
}

// ---- The Water Data API's daily values as GeoJSON: a FeatureCollection whose features'
// properties hold time, value, monitoring_location_id, parameter_code, statistic_id,
// unit_of_measure, approval_status and qualifier.

std::string jsonText(const nlohmann::json& j) {
    // A null reads like a missing property, as empty text.
    if (j.is_null()) return "";
    // Taken with get, because dump would put quotes around the text.
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number()) return j.dump();  // as written: nlohmann keeps the shortest round trip
    // Each element is converted by the same rules and joined by colons, the separator that
    // joinCodes uses: ["ICE","EQUIP"] gives ICE:EQUIP.
    if (j.is_array()) {
        std::string out;
        for (const auto& x : j) out += (out.empty() ? "" : ":") + jsonText(x);
        return out;
    }
    return j.dump();
}

// The whole document is parsed first, then each feature gives one reading. The first feature
// without properties, station or date ends the reading with an error that names its number.
void readGeoJson(Source& src, const std::string& text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The byte where the parse stopped, as a line and column.
        const std::size_t byte = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
        const std::size_t nl = text.rfind('\n', byte == 0 ? 0 : byte - 1);
        const int column = static_cast<int>(byte - (nl == std::string::npos || byte == 0 ? 0 : nl + 1)) + 1;
        throw ImportError(place(src.file, line, column) + "not JSON: " + e.what());
    }
    // The type tests come first because nlohmann's contains and [] are meant for objects; each
    // condition guards the next.
    if (!doc.is_object() || !doc.contains("features") || !doc["features"].is_array())
        throw ImportError(place(src.file) + "JSON without a \"features\" list: not the Water Data API's daily values");
    int index = 0;
    for (const auto& f : doc["features"]) {
        // Counted from 1, as placeOf takes a feature of 0 to mean that the reading has a line
        // instead.
        ++index;
        const std::string where = place(src.file) + "feature " + std::to_string(index) + ": ";
        if (!f.is_object() || !f.contains("properties") || !f["properties"].is_object())
            throw ImportError(where + "no properties");
        const auto& p = f["properties"];
        // The test for presence is necessary: `p` is const, and nlohmann's [] on a const object is
        // undefined for a key that is not there.
        auto get = [&](const char* name) { return p.contains(name) ? jsonText(p[name]) : std::string(); };
        Reading r;
        r.sourceId = get("monitoring_location_id");
        if (r.sourceId.empty()) r.sourceId = get("time_series_id");
        if (r.sourceId.empty()) throw ImportError(where + "no monitoring_location_id");
        const std::string time = get("time");
        std::optional<int> key = dayOf(time);
        if (!key) throw ImportError(where + "time \"" + time + "\" is not a date (YYYY-MM-DD)");
        r.dateKey = *key;
        // A null or missing value is kept as an empty text, so the day still appears among the
        // readings.
        r.values = {get("value")};
        r.parameter = get("parameter_code");
        r.statistic = get("statistic_id");
        r.unit = get("unit_of_measure");
        // "Provisional" with the list ["ICE","EQUIP"] becomes P:ICE:EQUIP, the same form that the
        // API's CSV gives.
        r.codes = joinCodes(approvalCode(get("approval_status")), qualifierCodes(get("qualifier")));
        r.feature = index;
        src.readings.push_back(std::move(r));
    }
}

// ---- WaterML 2.0: a wml2:Collection of observations, each a wml2:MeasurementTimeseries of
// points (time, value, and a qualifier in the point's metadata), its station the observation's
// feature of interest, its unit the series' default uom.

#ifdef FLOWAC_WATERML
// The local part of an element's name (wml2:point -> point).
std::string_view local(const pugi::xml_node& n) {
    // pugixml keeps the prefix as part of the name, and a file is free to choose its prefixes, so
    // elements are compared without them.
    std::string_view s = n.name();
    const std::size_t c = s.find(':');
    return c == std::string_view::npos ? s : s.substr(c + 1);
}
pugi::xml_node child(const pugi::xml_node& n, std::string_view name) {
    // Looks at direct children only. With no match the result is an empty node, which pugixml lets
    // callers search and read as if it had no content, so lookups can be nested without tests in
    // between.
    for (pugi::xml_node c : n.children())
        if (local(c) == name) return c;
    return {};
}
// The first element of that name at any depth below n.
pugi::xml_node below(const pugi::xml_node& n, std::string_view name) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        // Depth first, in document order: an element is tested before its descendants, and those
        // before its next sibling.
        if (local(c) == name) return c;
        if (pugi::xml_node d = below(c, name)) return d;
    }
    return {};
}
std::string attribute(const pugi::xml_node& n, std::string_view name) {
    // The prefix is ignored, so "title" finds xlink:title. A missing attribute and an empty one
    // both give "", which lets the caller try the next source of an id.
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view s = a.name();
        const std::size_t c = s.find(':');
        if ((c == std::string_view::npos ? s : s.substr(c + 1)) == name) return a.value();
    }
    return "";
}

void readWaterMl(Source& src, const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
    // Turns a byte offset into a line, returned, and a column, set through the reference. A
    // negative offset, which pugixml gives when it knows no position, becomes the start of the
    // text, and one past the end is held to its size.
    auto lineOf = [&](std::ptrdiff_t offset, int& column) {
        const std::size_t byte = std::min<std::size_t>(offset < 0 ? 0 : static_cast<std::size_t>(offset), text.size());
        // The search starts one byte back, so that a line feed at the offset itself counts with
        // the line it ends.
        const std::size_t nl = byte == 0 ? std::string::npos : text.rfind('\n', byte - 1);
        column = static_cast<int>(byte - (nl == std::string::npos ? 0 : nl + 1)) + 1;
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
    };
    int column = 0;
    if (!ok) {
        const int line = lineOf(ok.offset, column);
        throw ImportError(place(src.file, line, column) + "not XML: " + ok.description());
    }
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node member : root.children()) {
        if (local(member) != "observationMember") continue;
        const pugi::xml_node obs = child(member, "OM_Observation");
        // Searched at any depth because the series lies inside the observation's result. An
        // observation without one, or a member without an observation, is passed over.
        const pugi::xml_node series = below(obs, "MeasurementTimeseries");
        if (!series) continue;
        // The station: the monitoring point's identifier, else the feature's title or link.
        const pugi::xml_node feature = child(obs, "featureOfInterest");
        std::string id;
        if (pugi::xml_node ident = below(feature, "identifier")) id = ident.text().get();
        if (id.empty()) id = attribute(feature, "title");
        if (id.empty()) id = attribute(feature, "href");
        // The last resort is the id of the series itself, tried only when the feature of interest
        // gives nothing.
        if (id.empty()) id = attribute(series, "id");
        if (id.empty()) {
            const int line = lineOf(obs.offset_debug(), column);
            throw ImportError(place(src.file, line, column) + "an observation without a feature of interest");
        }
        // The parameter, where the observed property's link or title carries a five-digit code.
        const pugi::xml_node property = child(obs, "observedProperty");
        std::string parameter;
        for (const std::string& t : {attribute(property, "href"), attribute(property, "title")}) {
            // The link is searched before the title, and the search stops at the first code found,
            // as `parameter` is then no longer empty.
            for (std::size_t i = 0; parameter.empty() && i + 5 <= t.size(); ++i) {
                const bool five = std::all_of(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 5,
                                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
                // The five digits must stand alone. "cd=00060" gives 00060, but "00060123" gives
                // nothing, since each run of five in it has a digit next to it.
                const bool alone = (i == 0 || !std::isdigit(static_cast<unsigned char>(t[i - 1]))) &&
                                   (i + 5 == t.size() || !std::isdigit(static_cast<unsigned char>(t[i + 5])));
                if (five && alone) parameter = t.substr(i, 5);
            }
        }
        std::string unit;
        // Stays empty where the series states no default unit.
        if (pugi::xml_node uom = below(child(series, "defaultPointMetadata"), "uom")) unit = attribute(uom, "code");
        for (pugi::xml_node point : series.children()) {
            if (local(point) != "point") continue;
            const pugi::xml_node tvp = child(point, "MeasurementTVP");
            const pugi::xml_node time = child(tvp, "time"), value = child(tvp, "value");
            // Must come before the date is read, because it also sets `column`, which the error
            // message and the reading use. A point without a value is located by its enclosing
            // element.
            const int line = lineOf((value ? value : tvp).offset_debug(), column);
            Reading r;
            r.sourceId = id;
            // The parameter and unit belong to the observation and are repeated on each point; the
            // statistic is not set by this reader.
            r.parameter = parameter;
            r.unit = unit;
            const std::string t = time.text().get();
            r.dateKey = dayOrThrow(t, src.file, line, column);
            r.values = {std::string(trim(value.text().get()))};  // xsi:nil: empty, no value
            // Qualifiers: swe:Category/swe:value or a title, in the point's metadata.
            if (pugi::xml_node meta = child(tvp, "metadata"))
                for (pugi::xml_node q : meta.first_child().children()) {
                    if (local(q) != "qualifier") continue;
                    std::string code = attribute(q, "title");
                    // The text of a nested value takes the place of the title where both exist.
                    if (pugi::xml_node v = below(q, "value")) code = v.text().get();
                    // Several qualifiers on one point build up, joined by colons.
                    r.codes = joinCodes(r.codes, std::string(trim(code)));
                }
            r.line = line;
            r.column = column;
            src.readings.push_back(std::move(r));
        }
    }
}
#endif

}  // namespace

// For callers that need no cell positions, such as header rows and the station table. The data
// loop of readCsv uses the other form to reuse its vectors.
std::vector<std::string> csvCells(std::string_view line, std::string_view file, int lineNo) {
    std::vector<std::string> cells;
    std::vector<int> starts;
    csvCells(line, file, lineNo, cells, starts);
    return cells;
}

// Splits in one pass with a single state, inside or outside quotes. `cells` and `starts` are
// overwritten and end up the same length, at least 1 even for an empty line. A quote may open in
// the middle of a cell: ab"c,d"e is the one cell abc,de.
void csvCells(std::string_view line, std::string_view file, int lineNo, std::vector<std::string>& cells,
              std::vector<int>& starts) {
    cells.resize(1);
    cells[0].clear();
    starts.assign(1, 1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Tested before the closing quote, because a doubled quote inside quotes is one
            // literal quote: "a ""b""" gives a "b". The extra step skips its second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
            // `i` counts from 0 and the columns from 1, and the cell begins after the comma: in
            // "a,b" the comma is at 1 and b in column 3.
            starts.push_back(static_cast<int>(i) + 2);
        } else {
            cells.back() += c;
        }
    }
    // A quoted cell cannot run over a line end, since each call sees one line only.
    if (quoted) throw ImportError(place(file, lineNo) + "a quote that is not closed on its line");
}

// Judges by the text alone and returns an empty string where nothing fits; it does not throw. The
// labels returned are the ones readSource compares, so the two must be changed together.
std::string sourceFormat(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return "";
    if (text[i] == '<') {
        // Only the first 4096 bytes are searched, so the namespace has to be declared near the top
        // of the file.
        const std::string_view head = text.substr(i, 4096);
        return head.find("waterml/2.0") != std::string_view::npos ? "WaterML 2.0" : "";
    }
    // The opening brace is enough here; readGeoJson checks that there is a features list.
    if (text[i] == '{') return "Water Data API GeoJSON";
    // RDB: comment lines, then the header row agency_cd<TAB>site_no...
    for (std::string_view line : linesOf(text)) {
        // The first line that is neither blank nor a comment settles the matter, as every path
        // below returns.
        if (line.empty() || line[0] == '#') continue;
        if (line.substr(0, 10) == "agency_cd\t") return "RDB";
        if (line.find(',') == std::string_view::npos) return "";
        std::vector<std::string> h;
        // An unclosed quote is no error at this stage; it only means that the text is not CSV of a
        // known kind.
        try {
            h = csvCells(line, "", 0);
        } catch (const ImportError&) {
            return "";
        }
        if (isApiHeader(h)) return "Water Data API CSV";
        if (!h.empty() && lower(trim(h[0])) == "date") return "CSV";
        return "";
    }
    return "";
}

// Recognises the format, then hands the text to its reader. The lines are views into `text`, but
// the readers copy what they keep into strings, so the result does not depend on `text`
// afterwards.
Source readSource(const std::string& file, const std::string& text) {
    Source src;
    src.file = file;
    src.format = sourceFormat(text);
    if (src.format.empty())
        throw ImportError(place(file) + "not a source this tool reads (RDB daily values, WaterML 2.0, the Water Data "
                          "API's GeoJSON or CSV, or CSV whose first column is date)");
    if (src.format == "RDB") {
        readRdb(src, linesOf(text));
    } else if (src.format == "WaterML 2.0") {
#ifdef FLOWAC_WATERML
        readWaterMl(src, text);
#else
        // The format is recognised in every build, so this one can say why it cannot read the file
        // instead of calling it unknown.
        throw ImportError(place(file) + "WaterML 2.0: this build of flowac-import reads no WaterML (it was built "
                          "without its XML library); convert the file to CSV or use the Linux build");
#endif
    } else if (src.format == "Water Data API GeoJSON") {
        readGeoJson(src, text);
    } else {
        readCsv(src, linesOf(text));
    }
    return src;
}

// Keeps what follows the last separator: "XX-123" gives "123". An id without one, or ending in
// one, is returned whole, so that a non-empty id never becomes empty.
std::string_view bareId(std::string_view id) {
    id = trim(id);
    const std::size_t p = id.find_last_of("-.:");
    return p == std::string_view::npos || p + 1 == id.size() ? id : id.substr(p + 1);
}

// The prefix does not tell stations apart: "XX-123" matches "123" and also "YY:123".
bool sameStation(std::string_view tableId, std::string_view sourceId) {
    return trim(tableId) == trim(sourceId) || bareId(tableId) == bareId(sourceId);
}

namespace {

// One accepted spelling of a unit. The name has to be in lower case, because unitFactor lowers the
// text before comparing.
struct UnitName {
    const char* name;
    Field field;
    double factor;  // to the daily files' unit
};

// 1 ft = 0.3048 m exactly, so 1 m3 = 1 / 0.3048^3 ft3; one cfs for a day is 1.9835 AF, the
// factor the flow-accounting program itself uses; 1 AF = 43560 ft3 = 1233.48183754752 m3;
// 1 in = 25.4 mm exactly.
constexpr double m3InFt3 = 1 / (0.3048 * 0.3048 * 0.3048);
// Values are multiplied by the factor: 10 m3/s is about 353.15 cfs, 100 AF/day about 50.42 cfs and
// 25.4 mm is 1 in. Units the daily files already use must have exactly 1, which isFileUnit tests
// for.
const UnitName unitNames[] = {
    {"cfs", Field::Flow, 1},           {"ft3/s", Field::Flow, 1},        {"ft^3/s", Field::Flow, 1},
    {"cubic feet per second", Field::Flow, 1},
    {"m3/s", Field::Flow, m3InFt3},    {"m^3/s", Field::Flow, m3InFt3},  {"cms", Field::Flow, m3InFt3},
    {"af/day", Field::Flow, 1 / 1.9835}, {"acre-ft/day", Field::Flow, 1 / 1.9835}, {"ac-ft/d", Field::Flow, 1 / 1.9835},
    {"ac-ft/day", Field::Flow, 1 / 1.9835}, {"acre-feet per day", Field::Flow, 1 / 1.9835}, {"afd", Field::Flow, 1 / 1.9835},
    {"af", Field::Content, 1},         {"acre-ft", Field::Content, 1},   {"ac-ft", Field::Content, 1},
    {"acre-feet", Field::Content, 1},  {"m3", Field::Content, 1 / 1233.48183754752},
    {"m^3", Field::Content, 1 / 1233.48183754752},
    {"in", Field::Depth, 1},           {"inches", Field::Depth, 1},      {"mm", Field::Depth, 1 / 25.4},
};

}  // namespace

// The field must agree as well as the name, so "mm" is a depth but not a flow. An empty or unknown
// unit gives no factor, which callers must tell apart from a factor of 1.
std::optional<double> unitFactor(std::string_view unit, Field field) {
    const std::string u = lower(trim(unit));
    for (const UnitName& n : unitNames)
        if (u == n.name && n.field == field) return n.factor;
    return std::nullopt;
}

// Exact comparison is sound here because the factor is the table's own literal 1, not a computed
// result. An unknown unit gives false.
bool isFileUnit(std::string_view unit, Field field) {
    const std::optional<double> f = unitFactor(unit, field);
    return f && *f == 1;
}

}  // namespace import
