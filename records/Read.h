// Reading a record: the fields of a line cut by a Layout. Every field of the layout is checked
// when the line is read, before any value is used; numbers are converted from their text
// straight to the type asked for (float for a real, double for a double).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/Layout.h"

namespace records {

// An unreadable field: where it is and what it holds.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string file, int line, int firstColumn, int lastColumn, std::string text,
              std::string field, std::string why);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int firstColumn() const { return first_; }
    int lastColumn() const { return last_; }
    const std::string& text() const { return text_; }  // the columns as found
    const std::string& field() const { return field_; }  // e.g. "F7.0"

private:
    std::string file_;
    int line_, first_, last_;
    std::string text_, field_;
};

// Where a line comes from, for the messages of ReadError.
struct Where {
    std::string_view file;
    int line = 0;
};

class Record {
public:
    // The k-th field of the layout (0-based), repeats counted, slashes crossed.
    int count() const { return static_cast<int>(fields_.size()); }
    std::int32_t i(int k) const;  // Iw field
    float f(int k) const;          // Fw.d field as a real
    double d(int k) const;         // Fw.d field as a double
    std::string_view a(int k) const;  // Aw field, padded with blanks to w

    // Reads the fields of one line (the layout must have no slash). CR at the end is dropped;
    // a short line reads as if padded with blanks; columns beyond the layout are not read.
    static Record read(const Layout& layout, std::string_view line, Where where = {});
    // Reads a layout that spans several lines (one entry per line, as many as lineCount()).
    static Record read(const Layout& layout, const std::vector<std::string_view>& lines,
                       Where firstLine = {});
    // As read, into this record, reusing its storage (no allocation once it has held a record
    // of the layout). After a ReadError the record holds no fields.
    void load(const Layout& layout, std::string_view line, Where where = {});
    void load(const Layout& layout, std::span<const std::string_view> lines, Where firstLine = {});

private:
    struct Field {
        Edit edit;
        bool negative;  // F: a minus sign
        bool wide;      // F: more significant digits than `digits` holds; its text is in buf_
        int w, d;
        std::uint32_t at, len;  // A: its text in buf_; F when wide: its normalized text
        std::int32_t ival;      // I: the value; F: the decimal exponent of `digits`
        std::uint64_t digits;   // F: the significant digits as a whole number
    };
    void addLine(const Layout& layout, int& item, int& rep, std::string_view line, Where where);
    void clear();
    const Field& field(int k, Edit want) const;

    std::string buf_;
    std::vector<Field> fields_;
};

// Checks and normalizes a numeric field's text. Returns false (with a reason) when it is not a
// number; an all-blank field is 0. For F fields `normalized` gets "[-]DIGITSeN" (the value as
// a decimal with an exponent, the implied decimals applied); for I fields `ival` the value.
bool parseI(std::string_view text, std::int32_t& ival, const char*& why);
bool parseF(std::string_view text, int d, std::string& normalized, const char*& why);
float toFloat(std::string_view normalized);
double toDouble(std::string_view normalized);

}  // namespace records
