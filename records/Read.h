// Reading a record: the fields of a line cut by a Layout. Every field of the layout is checked
// when the line is read, before any value is used; numbers are converted from their text
// straight to the type asked for (float for a real, double for a double).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

    // Reads the fields of one line (the layout must have no slash), given without its line end:
    // a CR in it is a character of the line (given with its LF, the LF and the one CR directly
    // before it are dropped); a short line reads as if padded with blanks; columns beyond the
    // layout are not read.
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

namespace plain {

// The first field (from 0) of item i of a one-line layout.
constexpr int fieldOf(const Layout& layout, int i) {
    int field = 0;
    for (int k = 0; k < i; ++k) field += Layout::isField(layout[k].edit) ? layout[k].repeat : 0;
    return field;
}

// Both read a field from its end back, so that each character's place in it is known when the
// program is compiled: the digits (worth ten times the one after each), then what comes before.

// Iw of blanks, an optional minus and one to nine digits to the end of the field.
[[gnu::always_inline]] inline bool whole(const char* t, int w, std::int32_t& value) {
    int i = w;  // t[i..w) read
    std::int32_t v = 0, worth = 1;
    for (; i > 0 && w - i < 9; --i, worth *= 10) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(t[i - 1])) - '0';
        if (digit >= 10) break;
        v += static_cast<std::int32_t>(digit) * worth;
    }
    if (i == w) return false;  // no digit
    const bool minus = i > 0 && t[i - 1] == '-';
    if (minus) --i;
    for (; i > 0; --i)
        if (t[i - 1] != ' ') return false;
    value = minus ? -v : v;
    return true;
}

// Fw.d of blanks only, or of blanks, an optional sign and up to 19 digits with at most one
// point among them to the end of the field: its sign, digits and decimal exponent.
[[gnu::always_inline]] inline bool decimal(const char* t, int w, int d, bool& negative, std::uint64_t& digits,
                                           std::int32_t& exponent) {
    int i = w;  // t[i..w) read
    int count = 0, after = -1;  // after: digits after the point, -1 without a point
    std::uint64_t v = 0, worth = 1;
    for (; i > 0; --i) {
        const char c = t[i - 1];
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (digit < 10) {
            if (count == 19) return false;
            v += digit * worth;
            worth *= 10;
            ++count;
        } else if (c == '.' && after < 0) {
            after = count;
        } else {
            break;
        }
    }
    negative = false;
    if (count > 0 && i > 0 && (t[i - 1] == '-' || t[i - 1] == '+')) negative = t[--i] == '-';
    for (; i > 0; --i)
        if (t[i - 1] != ' ') return false;
    if (count == 0 && after >= 0) return false;  // a point without digits
    digits = v;
    exponent = count == 0 ? 0 : after >= 0 ? -after : -d;  // all blank: 0
    return true;
}

// digits * 10^exponent, the sign applied, correctly rounded to T (float or double). When the
// digits and the power of ten are both exact in T, one multiplication or division rounds
// correctly; otherwise the general conversion (byText) reads the value from a short text.
template <class T>
T byText(std::uint64_t digits, std::int32_t exponent);
inline constexpr float floatPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double doublePow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
template <class T>
inline T decimalValue(std::uint64_t digits, std::int32_t exponent, bool negative) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    T v;
    if (digits == 0) {
        v = 0;
    } else if (std::is_same_v<T, float> && digits <= (1u << 24) && exponent >= -10 && exponent <= 10) {
        v = static_cast<T>(digits);
        v = exponent < 0 ? v / static_cast<T>(floatPow10[-exponent]) : v * static_cast<T>(floatPow10[exponent]);
    } else if (std::is_same_v<T, double> && digits <= (std::uint64_t{1} << 53) && exponent >= -22 &&
               exponent <= 22) {
        v = static_cast<T>(digits);
        v = exponent < 0 ? v / static_cast<T>(doublePow10[-exponent]) : v * static_cast<T>(doublePow10[exponent]);
    } else {
        v = byText<T>(digits, exponent);
    }
    return negative ? -v : v;
}

// Field f (0-based, repeats counted) of a one-line layout: its item and its place in the item's
// repeats.
constexpr int itemOfField(const Layout& layout, int f) {
    for (int i = 0; i < layout.size(); ++i) {
        if (!Layout::isField(layout[i].edit)) continue;
        if (f < layout[i].repeat) return i;
        f -= layout[i].repeat;
    }
    return -1;
}
constexpr int repeatOfField(const Layout& layout, int f) { return f - fieldOf(layout, itemOfField(layout, f)); }

// Field f of L from a line long enough for L, into v: an int for Iw, a char for A1, a string_view
// (into the line) for Aw, a float or a double for Fw.d. False when it is not of the plain kind.
template <const Layout& L, int f, class V>
[[gnu::always_inline]] inline bool value(const char* line, V& v) {
    constexpr int i = itemOfField(L, f);
    static_assert(i >= 0, "more values than the layout has fields");
    constexpr Item it = L[i];
    const char* t = line + L.columnOfItem(i) + repeatOfField(L, f) * it.w;
    if constexpr (it.edit == Edit::A) {
        if constexpr (std::is_same_v<V, char>) {
            static_assert(it.w == 1, "a char for an A1 field only");
            v = *t;
        } else {
            static_assert(std::is_same_v<V, std::string_view>, "a char or a string_view for an A field");
            v = std::string_view(t, static_cast<std::size_t>(it.w));
        }
        return true;
    } else if constexpr (it.edit == Edit::I) {
        static_assert(std::is_same_v<V, std::int32_t>, "an int for an I field");
        return whole(t, it.w, v);
    } else {
        static_assert(std::is_same_v<V, float> || std::is_same_v<V, double>, "a float or a double for an F field");
        bool negative;
        std::uint64_t digits;
        std::int32_t exponent;
        if (!decimal(t, it.w, it.d, negative, digits, exponent)) return false;
        v = decimalValue<V>(digits, exponent, negative);
        return true;
    }
}

}  // namespace plain

// The fields of a one-line layout known when the program is compiled, read from `line` straight
// into `values`, one for each field in the layout's order (see plain::value for their types), by
// code made for the layout's columns: true when the line reaches the layout's last column without
// an LF and every field is of the plain kind (a number of blanks, a sign, digits and at most one
// point, or blanks only; a text), with the values Record::load would give. False for any other
// line, the values then partly set: read it with Record::load, which gives its values or its
// ReadError.
template <const Layout& L, class... T>
bool readPlain(std::string_view line, T&... values) {
    static_assert(L.lineCount() == 1, "readPlain reads one-line layouts");
    static_assert(sizeof...(T) == static_cast<std::size_t>(L.fieldCount()), "a value for each field of the layout");
    if (line.empty() || line.size() < static_cast<std::size_t>(L.lastColumn())) return false;
    if (line.back() == '\n') return false;
    return [&]<int... f>(std::integer_sequence<int, f...>) {
        return (plain::value<L, f>(line.data(), values) && ...);
    }(std::make_integer_sequence<int, static_cast<int>(sizeof...(T))>());
}

// Checks and normalizes a numeric field's text. Returns false (with a reason) when it is not a
// number; an all-blank field is 0. For F fields `normalized` gets "[-]DIGITSeN" (the value as
// a decimal with an exponent, the implied decimals applied); for I fields `ival` the value.
bool parseI(std::string_view text, std::int32_t& ival, const char*& why);
bool parseF(std::string_view text, int d, std::string& normalized, const char*& why);
float toFloat(std::string_view normalized);
double toDouble(std::string_view normalized);

}  // namespace records
