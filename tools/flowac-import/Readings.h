// flowac-import: the readings of the files an office receives (gauge records of the national
// water-data service, WaterML 2.0, canal companies' and reservoir operators' CSV) and the
// STATIONS table that says which source station feeds which gauge, diversion or reservoir.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace import {

// Input that cannot be imported: the message names the file, line and column where there is
// one (FILE:LINE:COL: what was found, what was expected). Nothing is written after it.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure after some files were put in place (a rename refused by the system): the message
// names the files already in place and where their earlier files are kept.
class PartlyWritten : public ImportError {
public:
    using ImportError::ImportError;
};

// "FILE:LINE:COL: " (the parts there are).
std::string place(std::string_view file, int line = 0, int column = 0);

enum class Kind { Gauge, Diversion, Reservoir };
const char* kindName(Kind kind);  // "gauge", "diversion", "reservoir"

// Up to three value texts, held without an allocation of their own (a reading is one of many).
struct ValueTexts {
    std::array<std::string, 3> text;
    std::size_t count = 0;
    ValueTexts() = default;
    ValueTexts(std::initializer_list<std::string> l) {
        for (const std::string& t : l) text[count++] = t;
    }
    const std::string* begin() const { return text.data(); }
    const std::string* end() const { return text.data() + count; }
    std::size_t size() const { return count; }
    const std::string& operator[](std::size_t i) const { return text[i]; }
    void push_back(std::string t) { text[count++] = std::move(t); }
    bool operator==(const ValueTexts& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
    bool operator==(const std::vector<std::string>& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
};

// One day's reading of one source station, as the source gives it.
struct Reading {
    std::string sourceId;
    std::string parameter, statistic;  // where the source says (empty: not said)
    std::string unit;                  // as the source names it (empty: not said)
    int dateKey = 0;
    // The value texts: one for a series (gauge, diversion, or a reservoir's content), three for
    // a row of a reservoir CSV (content, evaporation, precipitation). An empty text: no value.
    ValueTexts values;
    bool reservoirRow = false;
    std::string codes;  // the qualification codes as given ("P", "A:e", "Ice")
    int line = 0, column = 0;  // of the (first) value in its file
    int feature = 0;           // in GeoJSON: the feature's number (from 1), no line
};

// What one source file held.
struct Source {
    std::string file;
    std::string format;  // "RDB", "WaterML 2.0", "Water Data API GeoJSON", ... for the summary
    std::vector<Reading> readings;
};

// "FILE:LINE:COL: " of a reading of `source` ("FILE: feature N: " in GeoJSON).
std::string placeOf(const Source& source, const Reading& reading);

// Reads `file` (its text `text`), its kind told by its content. Throws ImportError.
Source readSource(const std::string& file, const std::string& text);
// The kind of source `text` is, or nothing ("" when it is none this tool reads).
std::string sourceFormat(std::string_view text);

// A row of STATIONS.
struct Station {
    std::string sourceId;
    Kind kind = Kind::Gauge;
    int number = 0;
    std::string parameter, statistic;  // "" matches any
    std::string unit;                  // as written; "" : as the daily files hold the values
    double factor = 1;
    std::string name;
    int line = 0;
};

struct Stations {
    std::string file;
    std::vector<Station> rows;
};

// Reads the STATIONS CSV (header source_id,kind,number and optionally parameter, statistic,
// unit, factor, name, in any order). Throws ImportError naming the line.
Stations readStations(const std::string& file, const std::string& text);

// Whether a source's station id is a table's: the same text, or the same number once an agency
// prefix ("USGS-", "USGS.", "USGS:") is taken off either.
bool sameStation(std::string_view tableId, std::string_view sourceId);
// The number of a station id without its agency prefix: two ids are the same station when these
// are the same.
std::string_view bareId(std::string_view id);

// The factor that takes a value in `unit` to the daily files' unit of `field` (flow: cfs,
// content: acre-feet, depth: inches); nothing for a unit this tool does not know.
enum class Field { Flow, Content, Depth };
std::optional<double> unitFactor(std::string_view unit, Field field);
// Whether `unit` names the daily files' own unit of `field` (or any of its spellings).
bool isFileUnit(std::string_view unit, Field field);

// CSV: the cells of one line (RFC 4180 quotes; a quoted cell does not span lines here).
// Throws ImportError for an unterminated quote.
std::vector<std::string> csvCells(std::string_view line, std::string_view file, int lineNo);
// The same into `cells`, with the column where each begins in `starts` (their room reused).
void csvCells(std::string_view line, std::string_view file, int lineNo, std::vector<std::string>& cells,
              std::vector<int>& starts);

}  // namespace import
