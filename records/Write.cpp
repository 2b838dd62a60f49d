// Output of Fw.d, Iw, Aw fields and of whole records.
#include "records/Write.h"

#include "records/Digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace records {

using namespace digits;

namespace {

// Copies n characters of a text; an empty text may have no characters at all (a null data
// pointer), which memcpy must not be given.
void copyText(char* dst, const char* s, std::size_t n) {
    if (n != 0) std::memcpy(dst, s, n);
}

void rightJustify(char* dst, int w, const char* s, int n) {
    std::memset(dst, ' ', static_cast<std::size_t>(w - n));
    copyText(dst + (w - n), s, static_cast<std::size_t>(n));
}

// NaN, Infinity / Inf, right-justified; asterisks where even that does not fit.
void writeNonFinite(char* dst, int w, bool nan, bool negative) {
    if (nan) {
        if (w < 3) return stars(dst, w);
        return rightJustify(dst, w, "NaN", 3);
    }
    const char* word = "Infinity";
    int n = 8;
    if (w < n + (negative ? 1 : 0)) {
        word = "Inf";
        n = 3;
    }
    if (w < n + (negative ? 1 : 0)) return stars(dst, w);
    char buf[16];
    int len = 0;
    if (negative) buf[len++] = '-';
    std::memcpy(buf + len, word, static_cast<std::size_t>(n));
    len += n;
    rightJustify(dst, w, buf, len);
}

template <class T>
void writeFixed(char* dst, int w, int d, T value) {
    if (!std::isfinite(value)) return writeNonFinite(dst, w, std::isnan(value), std::signbit(value));
    // The largest double has 309 digits before the point; d is below w.
    char buf[330 + 100];
    if (d > 99) return stars(dst, w);
    auto r = std::to_chars(buf, buf + sizeof buf - 2, value, std::chars_format::fixed, d);
    if (r.ec != std::errc()) return stars(dst, w);
    char* end = r.ptr;
    if (d == 0) *end++ = '.';
    char* s = buf;
    int n = static_cast<int>(end - s);
    if (std::signbit(value) && s[0] != '-') {  // to_chars keeps the sign; be sure of it
        std::memmove(s + 1, s, static_cast<std::size_t>(n));
        s[0] = '-';
        ++n;
    }
    if (n > w && d > 0) {  // drop the optional leading zero: 0.5 -> .5, -0.5 -> -.5
        int z = s[0] == '-' ? 1 : 0;
        if (s[z] == '0' && s[z + 1] == '.') {
            std::memmove(s + z, s + z + 1, static_cast<std::size_t>(n - z - 1));
            --n;
        }
    }
    if (n > w) return stars(dst, w);
    rightJustify(dst, w, s, n);
}

// Fw.d of the common magnitudes, exactly: the binary value m * 2^e times 10^d, rounded to a
// whole number with ties to even (the rounding of the exact value, as the general path does),
// then laid out with its point. False when the scaled value needs more than 64 bits; the
// general path formats it then.
// The largest m for which m * 10^d fits 64 bits.
constexpr auto kScaleLimit = [] {
    std::array<std::uint64_t, 20> l{};
    for (int d = 0; d < 20; ++d) l[static_cast<std::size_t>(d)] = ~std::uint64_t{0} / kPow10[d];
    return l;
}();

__extension__ typedef unsigned __int128 Wide;

// m * 2^e * 10^d rounded to a whole number (ties to even), when it fits 64 bits (m < 2^53).
bool scaledWide(std::uint64_t m, int e, int d, std::uint64_t& q) {
    if (d > 19) return false;
    Wide n = static_cast<Wide>(m) * kPow10[d];  // below 2^117
    if (e >= 0) {
        if (e >= 64 || (n >> (64 - e)) != 0) return m == 0 ? (q = 0, true) : false;
        q = static_cast<std::uint64_t>(n << e);
        return true;
    }
    int s = -e;
    if (s > 117) {  // below a half: rounds to zero
        q = 0;
        return true;
    }
    Wide whole = n >> s;
    Wide rest = n - (whole << s);
    Wide half = static_cast<Wide>(1) << (s - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    if ((whole >> 64) != 0) return false;
    q = static_cast<std::uint64_t>(whole);
    return true;
}

inline bool scaledWhole(std::uint64_t m, int e, int d, std::uint64_t& q) {
    if (e < 0 && e > -64 && d <= 19 && m <= kScaleLimit[d]) {  // the common case, in 64 bits
        std::uint64_t n = m * kPow10[d];
        int s = -e;
        std::uint64_t rest = n & ((std::uint64_t{1} << s) - 1);
        std::uint64_t half = std::uint64_t{1} << (s - 1);
        q = n >> s;
        q += (rest + (q & 1)) > half ? 1 : 0;  // above the half, or on it with an odd q
        return true;
    }
    return scaledWide(m, e, d, q);
}

[[gnu::always_inline]] inline bool fastFixed(char* dst, int w, int d, float value) {
    if (fastFloat(dst, w, d, value)) return true;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int be = static_cast<int>((bits >> 23) & 0xff);
    if (be == 0xff) return false;
    std::uint64_t m = bits & 0x7fffffu;
    int e = -149;
    if (be != 0) {
        m |= 0x800000u;
        e = be - 150;
    }
    std::uint64_t q;
    if (!scaledWhole(m, e, d, q)) return false;
    layFixed(dst, w, d, (bits >> 31) != 0, q);
    return true;
}

bool fastFixed(char* dst, int w, int d, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    int be = static_cast<int>((bits >> 52) & 0x7ff);
    if (be == 0x7ff) return false;
    std::uint64_t m = bits & 0xfffffffffffffull;
    int e = -1074;
    if (be != 0) {
        m |= 0x10000000000000ull;
        e = be - 1075;
    }
    std::uint64_t q;
    if (!scaledWhole(m, e, d, q)) return false;
    layFixed(dst, w, d, (bits >> 63) != 0, q);
    return true;
}

[[noreturn]] void wrongKind(const Layout& layout, const char* want) {
    throw std::logic_error(std::string("layout \"") + std::string(layout.source()) +
                           "\": value for " + want + " field is of another kind");
}

// The fields into columns that hold blanks already (the runs of fields of a record).
template <class T>
[[gnu::always_inline]] inline void fullF(char* dst, int w, int d, T value) {
    if (!fastFixed(dst, w, d, value)) writeFixed(dst, w, d, value);
}

}  // namespace

namespace digits {
void blankFloat(char* dst, int w, int d, float value) { fullF(dst, w, d, value); }
void blankDouble(char* dst, int w, int d, double value) { fullF(dst, w, d, value); }
}  // namespace digits

void writeF(char* dst, int w, int d, double value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    fullF(dst, w, d, value);
}
void writeF(char* dst, int w, int d, float value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    fullF(dst, w, d, value);
}

void writeI(char* dst, int w, std::int64_t value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    blankI(dst, w, value);
}

void writeA(char* dst, int w, std::string_view value) {
    int n = static_cast<int>(value.size());
    if (n >= w) {
        copyText(dst, value.data(), static_cast<std::size_t>(w));
        return;
    }
    rightJustify(dst, w, value.data(), n);
}

namespace {

// The record assembled in a buffer on the stack that holds blanks, appended to the output
// string in one piece (a run longer than the buffer goes to the string directly).
class Sink {
public:
    explicit Sink(std::string& out) : out_(out) { std::memset(buf_, ' ', sizeof buf_); }
    // k columns of blanks to fill in.
    char* blanks(std::size_t k) {
        if (k > sizeof buf_ - used_) {
            spill();
            if (k > sizeof buf_) {
                std::size_t at = out_.size();
                out_.append(k, ' ');
                return out_.data() + at;
            }
        }
        char* p = buf_ + used_;
        used_ += k;
        return p;
    }
    void text(std::string_view t) { copyText(blanks(t.size()), t.data(), t.size()); }
    void put(char c) { *blanks(1) = c; }
    // Appends what the buffer holds and blanks it again.
    void spill() {
        out_.append(buf_, used_);
        std::memset(buf_, ' ', used_);
        used_ = 0;
    }
    // Appends what the buffer holds, at the end of the record.
    void finish() { out_.append(buf_, used_); }

private:
    std::string& out_;
    std::size_t used_ = 0;
    char buf_[256];
};

}  // namespace

namespace {

// A one-line layout given a value for every field: the record laid out column by column on
// blanks, as the general path below lays it out (literal text after the last field written,
// nX at the end not), without its checks for a list that runs out or outlasts the layout.
void writeWhole(std::string& out, const Layout& layout, std::span<const Value> values) {
    const std::size_t start = out.size();
    const std::size_t width = static_cast<std::size_t>(layout.lastColumn());
    out.resize(start + width + (layout.noAdvance() ? 0 : 1), ' ');
    char* const line = out.data() + start;
    std::size_t col = 0;
    std::size_t next = 0;
    for (const Item& it : layout) {
        const std::size_t w = static_cast<std::size_t>(it.w);
        switch (it.edit) {
            case Edit::X:
                col += w;
                break;
            case Edit::Text:
                std::memcpy(line + col, it.text.data(), w);
                col += w;
                break;
            case Edit::Slash:
                throw std::logic_error("layout spans more than one line");
            case Edit::A: {
                const Value& v = values[next++];
                if (v.kind != Value::Kind::Text) wrongKind(layout, "A");
                if (it.repeat > 1) {  // a name spread over the run of fields
                    const std::size_t cols = static_cast<std::size_t>(it.repeat) * w;
                    copyText(line + col, v.s.data(), std::min(v.s.size(), cols));
                    col += cols;
                } else {
                    writeA(line + col, it.w, v.s);
                    col += w;
                }
                break;
            }
            case Edit::I:
                for (int k = 0; k < it.repeat; ++k, col += w) {
                    const Value& v = values[next++];
                    if (v.kind != Value::Kind::Int) wrongKind(layout, "I");
                    blankI(line + col, it.w, v.i);
                }
                break;
            case Edit::F:
                for (int k = 0; k < it.repeat; ++k, col += w) {
                    const Value& v = values[next++];
                    if (v.kind == Value::Kind::Float)
                        fullF(line + col, it.w, it.d, v.f);
                    else if (v.kind == Value::Kind::Double)
                        fullF(line + col, it.w, it.d, v.d);
                    else
                        wrongKind(layout, "F");
                }
                break;
        }
    }
    if (!layout.noAdvance()) line[width] = '\n';
}

}  // namespace

void write(std::string& out, const Layout& layout, std::span<const Value> values) {
    if (layout.lineCount() == 1 && values.size() == static_cast<std::size_t>(layout.recordValues())) {
        const std::size_t start = out.size();
        try {
            writeWhole(out, layout, values);
        } catch (...) {
            out.resize(start);  // a value of the wrong kind: nothing of the record is left
            throw;
        }
        return;
    }
    Sink sink(out);
    std::size_t next = 0;     // next value to write
    std::size_t pendingBlanks = 0;  // nX: columns skipped, written only when something follows
    const int count = layout.size();
    int i = 0;
    auto flushBlanks = [&] {
        if (pendingBlanks > 0) sink.blanks(pendingBlanks);
        pendingBlanks = 0;
    };
    for (;;) {
        if (i == count) {
            if (next >= values.size()) break;
            // Values outlast the layout: a new line from the last top-level group, which
            // must hold a field (else the values could never be written).
            bool field = false;
            for (int k = layout.restart(); k < count && !field; ++k) field = Layout::isField(layout[k].edit);
            if (!field)
                throw std::logic_error(std::string("layout \"") + std::string(layout.source()) +
                                       "\" has no field for the values left");
            sink.put('\n');
            pendingBlanks = 0;
            i = layout.restart();
            continue;
        }
        const Item& it = layout[i];
        switch (it.edit) {
            case Edit::X:
                pendingBlanks += static_cast<std::size_t>(it.w);
                break;
            case Edit::Text:
                flushBlanks();
                sink.text(it.text);
                break;
            case Edit::Slash:
                sink.put('\n');
                pendingBlanks = 0;
                break;
            case Edit::A:
                for (int k = 0; k < it.repeat; ++k) {
                    if (next >= values.size()) goto done;
                    const Value& v = values[next];
                    if (v.kind != Value::Kind::Text) wrongKind(layout, "A");
                    flushBlanks();
                    ++next;
                    if (it.repeat > 1) {  // a name spread over the run of fields
                        std::size_t cols = static_cast<std::size_t>((it.repeat - k) * it.w);
                        copyText(sink.blanks(cols), v.s.data(), std::min(v.s.size(), cols));
                        break;
                    }
                    writeA(sink.blanks(static_cast<std::size_t>(it.w)), it.w, v.s);
                }
                break;
            case Edit::I:
            case Edit::F: {
                // The run of fields that have values, filled in on blanks.
                std::size_t left = values.size() - next;
                int run = left < static_cast<std::size_t>(it.repeat) ? static_cast<int>(left) : it.repeat;
                if (run == 0) goto done;
                flushBlanks();
                char* dst = sink.blanks(static_cast<std::size_t>(run) * static_cast<std::size_t>(it.w));
                for (int k = 0; k < run; ++k, dst += it.w) {
                    const Value& v = values[next++];
                    if (it.edit == Edit::I) {
                        if (v.kind != Value::Kind::Int) wrongKind(layout, "I");
                        blankI(dst, it.w, v.i);
                    } else if (v.kind == Value::Kind::Float) {
                        fullF(dst, it.w, it.d, v.f);
                    } else if (v.kind == Value::Kind::Double) {
                        fullF(dst, it.w, it.d, v.d);
                    } else {
                        wrongKind(layout, "F");
                    }
                }
                if (run < it.repeat) goto done;
                break;
            }
        }
        ++i;
        if (i == count && next >= values.size()) break;
        // Output stops at a field with no value left; text before it has been written.
        if (next >= values.size() && i < count && Layout::isField(layout[i].edit)) break;
    }
done:
    if (!layout.noAdvance()) sink.put('\n');
    sink.finish();
}

}  // namespace records
