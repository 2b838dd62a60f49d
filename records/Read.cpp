// Input of Iw, Fw.d and Aw fields: blanks ignored, implied decimals, sign and exponent.
#include "records/Read.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace records {

namespace {

std::string describe(Edit e, int w, int d) {
    std::string s(1, e == Edit::I ? 'I' : e == Edit::F ? 'F' : 'A');
    s += std::to_string(w);
    if (e == Edit::F) s += "." + std::to_string(d);
    return s;
}

// Builds the text of what(). An empty file name becomes "input", and a line number of 0 or less is
// left out, so a record read without a place still gives a readable message.
std::string message(const std::string& file, int line, int first, int last, const std::string& text,
                    const std::string& field, const std::string& why) {
    std::string m = file.empty() ? std::string("input") : file;
    if (line > 0) m += ":" + std::to_string(line);
    m += ": columns " + std::to_string(first) + "-" + std::to_string(last) + ": \"" + text + "\" " +
         why + " (field " + field + ")";
    return m;
}

// Compares with the ASCII digits directly, so the locale has no say and a negative char needs no
// cast, as std::isdigit would require.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The base class is constructed before the members, so message() still sees the full strings; the
// moves empty the parameters only afterwards. The reason goes into what() alone and has no member
// of its own.
ReadError::ReadError(std::string file, int line, int firstColumn, int lastColumn, std::string text,
                     std::string field, std::string why)
    : std::runtime_error(message(file, line, firstColumn, lastColumn, text, field, why)),
      file_(std::move(file)),
      line_(line),
      first_(firstColumn),
      last_(lastColumn),
      text_(std::move(text)),
      field_(std::move(field)) {}

// Tries a short path for the common field first, then starts over with a general loop that knows
// blanks inside the number and the limits of 32 bits. ival is set only on success and why only on
// failure.
bool parseI(std::string_view text, std::int32_t& ival, const char*& why) {
    {  // the usual field: blanks, an optional sign, then one to nine digits to its end
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n && text[i] == ' ') ++i;
        const bool minus = i < n && text[i] == '-';
        if (i < n && (minus || text[i] == '+')) ++i;
        const std::size_t first = i;
        std::int32_t v = 0;
        // Nine digits give at most 999999999, which fits in 32 bits, so this loop needs no
        // overflow check.
        for (; i < n && i - first < 9; ++i) {
            // The subtraction is unsigned, so characters below '0' wrap to large values and the
            // one comparison with 10 catches both sides.
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
            if (digit >= 10) break;
            v = v * 10 + static_cast<std::int32_t>(digit);
        }
        // Nothing is refused here. An empty field, trailing blanks, a tenth digit or a stray
        // character merely lead on to the general loop, which decides.
        if (i == n && i > first) {
            ival = minus ? -v : v;
            return true;
        }
    }
    bool negative = false, sign = false, digits = false;
    std::int64_t v = 0;
    for (char c : text) {
        unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (digit < 10) {
            digits = true;
            v = v * 10 + digit;
            // The limit is 2147483648, one more than the largest positive value, so that
            // -2147483648 can still be read. Checking after every digit also keeps the 64-bit v
            // from overflowing.
            if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
                why = "is too large a whole number";
                return false;
            }
            continue;
        }
        if (c == ' ') continue;
        // One sign is accepted, and only before the first digit: "- 5" reads as -5, but "5-" and
        // "+-5" are refused.
        if ((c == '+' || c == '-') && !sign && !digits) {
            sign = true;
            negative = c == '-';
            continue;
        }
        why = "is not a whole number";
        return false;
    }
    // A field of blanks passes and reads as 0; a sign with no digit after it does not.
    if (sign && !digits) {
        why = "is not a whole number";
        return false;
    }
    if (negative) v = -v;
    // Catches 2147483648 without a minus sign, which the limit in the loop let through.
    if (v > std::numeric_limits<std::int32_t>::max()) {
        why = "is too large a whole number";
        return false;
    }
    ival = static_cast<std::int32_t>(v);
    return true;
}

// The exponent that may follow the digits of an F field from position i: E, e, D or d, an
// optional sign and at least one digit, blanks ignored. True, with 0, when nothing follows.
static bool readExponent(std::string_view text, std::size_t i, long& exponent) {
    const std::size_t n = text.size();
    exponent = 0;
    if (i >= n) return true;
    char c = text[i];
    // A sign directly after the digits is no exponent here, so "1.5+3" is refused.
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
    ++i;
    while (i < n && text[i] == ' ') ++i;
    bool eneg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        eneg = text[i] == '-';
        ++i;
    }
    bool edigits = false;
    for (; i < n; ++i) {
        if (text[i] == ' ') continue;
        if (!isDigit(text[i])) return false;
        edigits = true;
        // The exponent stops growing once it reaches 100000, so it stays at or below 999999
        // however many digits follow. That is far beyond the range of a double, and the remaining
        // characters are still checked.
        if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (!edigits) return false;
    if (eneg) exponent = -exponent;
    return true;
}


// Turns the field into digits, an e and an exponent, without blanks or point, ready for
// from_chars: "114.5" becomes 1145e-1, and "3700" with d = 3 becomes 3700e-3. The reason is set at
// the start, so why means something only when false is returned.
bool parseF(std::string_view text, int d, std::string& normalized, const char*& why) {
    why = "is not a number";
    normalized.clear();
    std::size_t i = 0, n = text.size();
    auto skip = [&] {
        while (i < n && text[i] == ' ') ++i;
    };
    skip();
    if (i == n) {
        normalized = "0";
        return true;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    bool point = false;
    int after = 0;  // digits after the point
    // Blanks are skipped before each character and at the end, so the loop leaves i at the end of
    // the text or at the first character that is neither digit nor usable point. The exponent must
    // start there.
    for (;; ++i) {
        skip();
        if (i == n) break;
        char c = text[i];
        if (isDigit(c)) {
            digits.push_back(c);
            if (point) ++after;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return false;
    long exponent = 0;
    if (!readExponent(text, i, exponent)) return false;
    // A point in the text replaces the layout's d. "15E2" with d = 1 gives 2 - 1 = 1, hence 15e1.
    exponent -= point ? after : d;
    if (negative) normalized.push_back('-');
    normalized += digits;
    normalized.push_back('e');
    normalized += std::to_string(exponent);
    return true;
}

template <class T>
static T convert(std::string_view s) {
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {  // as strtof / strtod: infinity or zero
        // from_chars leaves v unchanged when the result is out of range. strtof and strtod need a
        // terminating zero, which a string_view does not promise, hence the copy.
        std::string z(s);
        if constexpr (std::is_same_v<T, float>)
            v = std::strtof(z.c_str(), nullptr);
        else
            v = std::strtod(z.c_str(), nullptr);
    }
    return v;
}

// Converts straight to float. Going through double would round twice and could miss the nearest
// float.
float toFloat(std::string_view normalized) { return convert<float>(normalized); }
double toDouble(std::string_view normalized) { return convert<double>(normalized); }

namespace {

// An Fw.d field as sign, significant digits and decimal exponent: the text of parseF without
// building it. `wide` when there are more than 19 significant digits (parseF's text is used then).
struct Decimal {
    // The value is digits times ten to the exponent. 19 digits fit in 64 bits, but 20 may not.
    std::uint64_t digits = 0;
    std::int32_t exponent = 0;
    bool negative = false;
    bool wide = false;
};

// Accepts exactly what parseF accepts.
bool parseDecimal(std::string_view text, int d, Decimal& out, const char*& why) {
    why = "is not a number";
    // Clears what an earlier field left in out; for a blank field this reset is already the
    // result, 0.
    out = Decimal{};
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i == n) return true;  // all blank: 0
    if (text[i] == '+' || text[i] == '-') {
        out.negative = text[i] == '-';
        ++i;
    }
    int point = 0;        // 1 after the point
    int count = 0;        // digits
    int after = 0;        // digits after the point
    int significant = 0;  // digits from the first nonzero one (beyond 19 `digits` wraps: wide)
    for (; i < n; ++i) {
        char c = text[i];
        unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (digit < 10) {
            // Zeros count here, so that "0" is a number, but leading zeros are not significant:
            // "000114.5" has seven digits and four significant ones.
            ++count;
            after += point;
            // Must stay before the multiplication. digits can first wrap at the twentieth
            // significant digit, and by then this count has passed 19 and marks the field as wide.
            significant += (out.digits | digit) != 0 ? 1 : 0;
            out.digits = out.digits * 10 + digit;
        } else if (c == ' ') {
            continue;
        } else if (c == '.' && point == 0) {
            point = 1;
        } else {
            break;
        }
    }
    if (count == 0) return false;
    out.wide = significant > 19;
    long exponent = 0;
    if (!readExponent(text, i, exponent)) return false;
    // The same rule as in parseF, so that both give one value for the same text: digits after a
    // point count, otherwise the layout's d.
    exponent -= point ? after : d;
    out.exponent = static_cast<std::int32_t>(exponent);
    return true;
}

}  // namespace

namespace plain {

template <class T>
T byText(std::uint64_t digits, std::int32_t exponent) {
    // Large enough for 20 digits, the e, an exponent of up to 11 characters with its sign, and the
    // closing zero. The sign of the number itself is not part of this text.
    char buf[48];
    char* p = std::to_chars(buf, buf + 24, digits).ptr;
    *p++ = 'e';
    // One byte is held back for the closing zero, which strtof and strtod rely on.
    p = std::to_chars(p, buf + sizeof buf - 1, exponent).ptr;
    *p = '\0';
    T v{};
    auto r = std::from_chars(buf, p, v);
    if (r.ec == std::errc::result_out_of_range) {  // as strtof / strtod: infinity or zero
        if constexpr (std::is_same_v<T, float>)
            v = std::strtof(buf, nullptr);
        else
            v = std::strtod(buf, nullptr);
    }
    return v;
}
// The template's body is in this source file, so the two versions other sources may link to have
// to be instantiated here.
template float byText<float>(std::uint64_t, std::int32_t);
template double byText<double>(std::uint64_t, std::int32_t);

}  // namespace plain

// Reads the fields of one line and appends them to the record. item and rep belong to the caller
// and say where in the layout to go on: after a slash they point to the item behind it, and the
// next call continues there with the next line.
void Record::addLine(const Layout& layout, int& item, int& rep, std::string_view line, Where where) {
    // A line given with its end: the LF and the one CR directly before it are no data.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    int col = 1;
    for (; item < layout.size(); ++item, rep = 0) {
        const Item& it = layout[item];
        if (it.edit == Edit::Slash) {  // the rest of the record is on the next line
            ++item;
            rep = 0;
            return;
        }
        // Skipped columns and fixed text only move the column on; what the line holds there is not
        // compared with the layout.
        if (it.edit == Edit::X || it.edit == Edit::Text) {
            col += it.w;
            continue;
        }
        for (; rep < it.repeat; ++rep) {
            std::string_view text;
            std::size_t start = static_cast<std::size_t>(col - 1);
            // A field past the end of the line stays empty and one that straddles it gets the part
            // that is there. Both then read as if the line were filled up with blanks.
            if (start < line.size()) text = line.substr(start, static_cast<std::size_t>(it.w));
            Field f{it.edit, false, false, it.w, it.d, 0, 0, 0, 0};
            const char* why = nullptr;
            bool ok = true;
            if (it.edit == Edit::A) {
                // Kept as an offset, not a pointer or view, because buf_ may move in memory as
                // later fields are added.
                f.at = static_cast<std::uint32_t>(buf_.size());
                f.len = static_cast<std::uint32_t>(it.w);
                buf_ += text;
                buf_.append(static_cast<std::size_t>(it.w) - text.size(), ' ');
            } else if (it.edit == Edit::I) {
                ok = parseI(text, f.ival, why);
            } else {
                Decimal dec;
                ok = parseDecimal(text, it.d, dec, why);
                f.negative = dec.negative;
                f.digits = dec.digits;
                // For an F field ival holds the decimal exponent, not a value; "114.5" is stored
                // as digits 1145 and ival -1.
                f.ival = dec.exponent;
                if (ok && dec.wide) {  // too many digits for a whole number: keep the text
                    std::string norm;
                    ok = parseF(text, it.d, norm, why);
                    f.wide = true;
                    f.at = static_cast<std::uint32_t>(buf_.size());
                    f.len = static_cast<std::uint32_t>(norm.size());
                    buf_ += norm;
                }
            }
            if (!ok) {
                // Filled up to the full width, so that the quoted text has as many characters as
                // the columns named beside it.
                std::string shown(text);
                shown.append(static_cast<std::size_t>(it.w) - text.size(), ' ');
                throw ReadError(std::string(where.file), where.line, col, col + it.w - 1, shown,
                                describe(it.edit, it.w, it.d), why);
            }
            fields_.push_back(f);
            col += it.w;
        }
    }
}

// Both are emptied together, since the fields hold offsets into buf_.
void Record::clear() {
    fields_.clear();
    buf_.clear();
}

void Record::load(const Layout& layout, std::string_view line, Where where) {
    clear();
    // With one line to read, addLine would return at the slash and the fields behind it would be
    // missing without notice.
    if (layout.lineCount() > 1) throw std::logic_error("layout spans more than one line");
    fields_.reserve(static_cast<std::size_t>(layout.fieldCount()));
    int item = 0, rep = 0;
    try {
        addLine(layout, item, rep, line, where);
    } catch (...) {
        // A failed load leaves the record empty, so a caller that catches the error cannot take
        // the first fields for a whole record.
        clear();
        throw;
    }
}

// Lines beyond those the layout needs are ignored. If there are too few, the rest is read from
// empty lines, giving 0 for numbers and blanks for texts.
void Record::load(const Layout& layout, std::span<const std::string_view> lines, Where firstLine) {
    clear();
    fields_.reserve(static_cast<std::size_t>(layout.fieldCount()));
    int item = 0, rep = 0;
    try {
        for (std::size_t k = 0; k < lines.size() && item < layout.size(); ++k)
            addLine(layout, item, rep, lines[k], Where{firstLine.file, firstLine.line + static_cast<int>(k)});
        while (item < layout.size()) addLine(layout, item, rep, std::string_view{}, firstLine);
    } catch (...) {
        clear();
        throw;
    }
}

// The record copies the characters it needs, so the line need not outlive this call.
Record Record::read(const Layout& layout, std::string_view line, Where where) {
    Record r;
    r.load(layout, line, where);
    return r;
}

Record Record::read(const Layout& layout, const std::vector<std::string_view>& lines, Where firstLine) {
    Record r;
    r.load(layout, std::span<const std::string_view>(lines), firstLine);
    return r;
}

const Record::Field& Record::field(int k, Edit want) const {
    if (k < 0 || k >= count()) throw std::logic_error("record has no such field");
    const Field& f = fields_[static_cast<std::size_t>(k)];
    if (f.edit != want) throw std::logic_error("record field is of another kind");
    return f;
}

std::int32_t Record::i(int k) const { return field(k, Edit::I).ival; }
float Record::f(int k) const {
    const Field& x = field(k, Edit::F);
    if (x.wide) return toFloat(std::string_view(buf_).substr(x.at, x.len));
    return plain::decimalValue<float>(x.digits, x.ival, x.negative);
}
// Works from the stored decimal digits and not from the float of f(), so 3.700 gives the double
// nearest 3.7 without a float's rounding in between.
double Record::d(int k) const {
    const Field& x = field(k, Edit::F);
    if (x.wide) return toDouble(std::string_view(buf_).substr(x.at, x.len));
    return plain::decimalValue<double>(x.digits, x.ival, x.negative);
}
// The view points into this record's buffer, with the blanks that fill the field's width. It must
// not be used after the record is loaded again, cleared or destroyed.
std::string_view Record::a(int k) const {
    const Field& x = field(k, Edit::A);
    return std::string_view(buf_).substr(x.at, x.len);
}

}  // namespace records
