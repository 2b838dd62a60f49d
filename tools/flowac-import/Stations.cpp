// The STATIONS table: which source station feeds which gauge, diversion or reservoir.
#include <cctype>
#include <cstdlib>
#include <set>
#include <tuple>

#include "Readings.h"

namespace import {

namespace {

// Strips whatever isspace accepts, which is more than the trim of Sources.cpp does; a blank string
// becomes empty.
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

constexpr int lastDataNumber = 13213000;  // the programs' readers skip records numbered above it

}  // namespace

// Reads the table in one pass and throws at the first bad row, so a returned table has passed
// every check. The first line that is neither blank nor a comment is the header; columns may stand
// in any order.
Stations readStations(const std::string& file, const std::string& text) {
    Stations table;
    table.file = file;
    std::vector<std::string> header;
    int col[8];
    // The order is fixed, since cell(0) to cell(7) below refer to these positions, and the first
    // three are the required ones.
    const char* names[8] = {"source_id", "kind", "number", "parameter", "statistic", "unit", "factor", "name"};
    std::set<std::tuple<std::string, std::string, std::string>> sources;
    std::set<std::pair<int, int>> numbers;
    std::size_t at = 0;
    int lineNo = 0;
    // With <= an empty text still gets one pass; it then falls through to the missing-header
    // error. After a closing line feed the extra pass sees an empty line and skips it.
    while (at <= text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        ++lineNo;
        if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trimmed(line).empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = csvCells(line, file, lineNo);
        if (header.empty()) {
            header = cells;
            for (int k = 0; k < 8; ++k) {
                col[k] = -1;
                for (std::size_t c = 0; c < cells.size(); ++c)
                    if (lowered(trimmed(cells[c])) == names[k]) col[k] = static_cast<int>(c);
            }
            for (int k = 0; k < 3; ++k)
                if (col[k] < 0)
                    throw ImportError(place(file, lineNo) + "the header names no column " + names[k] +
                                      " (it needs source_id,kind,number; parameter,statistic,unit,factor,name may follow)");
            continue;
        }
        // A column the header lacks and a cell missing from a short row both read as empty, so
        // optional fields take their defaults.
        auto cell = [&](int k) { return col[k] >= 0 && col[k] < static_cast<int>(cells.size()) ? trimmed(cells[col[k]]) : ""; };
        Station s;
        s.line = lineNo;
        s.sourceId = cell(0);
        if (s.sourceId.empty()) throw ImportError(place(file, lineNo) + "no source_id");
        const std::string kind = lowered(cell(1));
        if (kind == "gauge") s.kind = Kind::Gauge;
        else if (kind == "diversion") s.kind = Kind::Diversion;
        else if (kind == "reservoir") s.kind = Kind::Reservoir;
        else throw ImportError(place(file, lineNo) + "kind \"" + cell(1) + "\" is none of gauge, diversion, reservoir");
        const std::string number = cell(2);
        // Eight digits are at most 99999999, which fits an int, so atoi cannot overflow; the range
        // is checked afterwards.
        if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos)
            throw ImportError(place(file, lineNo) + "number \"" + number + "\" is not a station number of up to eight digits");
        s.number = std::atoi(number.c_str());
        if (s.number < 1 || s.number > lastDataNumber)
            throw ImportError(place(file, lineNo) + "number " + number + " is outside 1 to " + std::to_string(lastDataNumber) +
                              " (the programs pass over records numbered above it)");
        s.parameter = cell(3);
        s.statistic = cell(4);
        // A reservoir's parameter and statistic stay empty when not given. The defaults are filled
        // in before the duplicate check, so a blank parameter and 00060 count as the same.
        if (s.parameter.empty() && s.kind != Kind::Reservoir) s.parameter = "00060";  // discharge
        if (s.statistic.empty() && s.kind != Kind::Reservoir) s.statistic = "00003";  // mean of the day
        s.unit = cell(5);
        const Field field = s.kind == Kind::Reservoir ? Field::Content : Field::Flow;
        if (!s.unit.empty()) {
            // A reservoir's unit may name its depths too: "m3;mm".
            const std::size_t semi = s.unit.find(';');
            // Without a semicolon this is the whole text. "m3;mm" is checked as m3 for the content
            // and mm for the depths; a gauge or diversion may have no second part.
            const std::string first = trimmed(s.unit.substr(0, semi));
            if (!unitFactor(first, field) ||
                (semi != std::string::npos && (s.kind != Kind::Reservoir || !unitFactor(trimmed(s.unit.substr(semi + 1)), Field::Depth))))
                throw ImportError(place(file, lineNo) + "unit \"" + s.unit + "\" is not one this tool converts (" +
                                  (s.kind == Kind::Reservoir ? "AF, acre-ft, m3; depths after a semicolon: in, mm"
                                                             : "cfs, ft3/s, m3/s, AF/day") + ")");
        }
        const std::string factor = cell(6);
        if (!factor.empty()) {
            char* end = nullptr;
            s.factor = std::strtod(factor.c_str(), &end);
            // Refuses text with no number, text after the number, and zero or less. Written as !(x
            // > 0) it also refuses NaN, which x <= 0 would let through.
            if (end == factor.c_str() || *end != '\0' || !(s.factor > 0))
                throw ImportError(place(file, lineNo) + "factor \"" + factor + "\" is not a positive number");
        }
        s.name = cell(7);
        // A station may appear in several rows if the parameter or statistic differs.
        if (!sources.insert({s.sourceId, s.parameter, s.statistic}).second)
            throw ImportError(place(file, lineNo) + "source " + s.sourceId + " is named a second time");
        // Numbers are unique within a kind only: gauge 5 and diversion 5 can both exist.
        if (!numbers.insert({static_cast<int>(s.kind), s.number}).second)
            throw ImportError(place(file, lineNo) + kindName(s.kind) + " " + number + " is fed a second time");
        table.rows.push_back(std::move(s));
    }
    // A header without rows is accepted and gives an empty table.
    if (header.empty()) throw ImportError(place(file) + "empty: it needs a header source_id,kind,number and a row per station");
    return table;
}

}  // namespace import
