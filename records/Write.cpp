// Output of Fw.d, Iw, Aw fields and of whole records: the exact scaler of Fw.d and the general
// record writer (any layout, any list of values).
#include "records/Write.h"

#include "records/Digits.h"

#include <algorithm>
#include <array>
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
void nonFinite(char* dst, int w, bool nan, bool negative) {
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

// q / 10^d into the w columns at dst, which hold blanks: the leading zero dropped when only that
// makes it fit, asterisks when it does not fit.
void fitDecimal(char* dst, int w, int d, bool negative, std::uint64_t q) {
    const int room = w - 1 - (negative ? 1 : 0);  // the columns beside the point and the minus
    if (digitsFit(q, d)) {  // no whole part: a zero before the point, or none where it does not fit
        if (room > d)
            putDecimal(dst + w, d, negative, q, false);
        else if (room == d && d > 0)
            putDecimal(dst + w, d, negative, q, true);  // 0.5 -> .5, -0.5 -> -.5
        else
            stars(dst, w);
    } else if (digitsFit(q, room)) {
        putDecimal(dst + w, d, negative, q, false);
    } else {
        stars(dst, w);
    }
}

// The digits of a whole number of any size (20 or more, beyond 64 bits), as fitDecimal lays out
// q / 10^d.
void fitDecimal(char* dst, int w, int d, bool negative, const char* digits, int count) {
    const bool zeroWhole = count <= d;
    int n = (zeroWhole ? 1 : count - d) + 1 + d + (negative ? 1 : 0);
    const bool dropZero = n > w && d > 0 && zeroWhole;
    if (dropZero) --n;
    if (n > w) return stars(dst, w);
    char* p = dst + w - d;
    for (int k = 0; k < d; ++k) p[k] = count - d + k >= 0 ? digits[count - d + k] : '0';
    *--p = '.';
    if (!zeroWhole) {
        p -= count - d;
        std::memcpy(p, digits, static_cast<std::size_t>(count - d));
    } else if (!dropZero) {
        *--p = '0';
    }
    if (negative) *--p = '-';
}

// A whole number of up to 1536 bits (any finite double times 10^99), in 32-bit limbs from the
// lowest; for the values beyond the 64 bits of the usual case.
class Wide {
public:
    explicit Wide(std::uint64_t v) {
        limb_[0] = static_cast<std::uint32_t>(v);
        limb_[1] = static_cast<std::uint32_t>(v >> 32);
        size_ = limb_[1] != 0 ? 2 : limb_[0] != 0 ? 1 : 0;
    }
    void times(std::uint32_t k) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t t = std::uint64_t{limb_[i]} * k + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
    }
    void timesPow10(int d) {
        for (; d >= 9; d -= 9) times(1000000000u);
        if (d > 0) times(static_cast<std::uint32_t>(kPow10[d]));
    }
    bool bit(int k) const { return k / 32 < size_ && ((limb_[k / 32] >> (k % 32)) & 1u) != 0; }
    bool anyBelow(int k) const {  // a bit set below bit k
        for (int i = 0; i < size_ && i * 32 < k; ++i) {
            const int below = k - i * 32;
            const std::uint32_t mask = below >= 32 ? ~0u : (1u << below) - 1;
            if ((limb_[i] & mask) != 0) return true;
        }
        return false;
    }
    void shiftLeft(int s) {
        if (size_ == 0) return;
        const int limbs = s / 32, bits = s % 32;
        limb_[size_] = 0;
        for (int i = size_; i >= 0; --i) {
            const std::uint32_t high = limb_[i] << bits;
            const std::uint32_t low = bits != 0 && i > 0 ? limb_[i - 1] >> (32 - bits) : 0;
            limb_[i + limbs] = high | low;
        }
        for (int i = 0; i < limbs; ++i) limb_[i] = 0;
        size_ += limbs + 1;
        trim();
    }
    void shiftRight(int s) {
        const int limbs = s / 32, bits = s % 32;
        if (limbs >= size_) {
            size_ = 0;
            return;
        }
        for (int i = 0; i + limbs < size_; ++i) {
            const std::uint32_t low = limb_[i + limbs] >> bits;
            const std::uint32_t high = bits != 0 && i + limbs + 1 < size_ ? limb_[i + limbs + 1] << (32 - bits) : 0;
            limb_[i] = low | high;
        }
        size_ -= limbs;
        trim();
    }
    void addOne() {
        int i = 0;
        for (; i < size_ && ++limb_[i] == 0; ++i) {
        }
        if (i == size_) limb_[size_++] = 1;
    }
    bool odd() const { return size_ > 0 && (limb_[0] & 1u) != 0; }
    bool fits64() const { return size_ <= 2; }
    std::uint64_t low64() const {
        return (size_ > 1 ? std::uint64_t{limb_[1]} << 32 : 0) | (size_ > 0 ? limb_[0] : 0);
    }
    // Its decimal digits, ending before `end`; returns their start.
    char* decimal(char* end) {
        while (size_ > 0) {
            std::uint64_t rest = 0;
            for (int i = size_ - 1; i >= 0; --i) {
                const std::uint64_t t = (rest << 32) | limb_[i];
                limb_[i] = static_cast<std::uint32_t>(t / 1000000000u);
                rest = t % 1000000000u;
            }
            trim();
            for (int k = 0; k < 9 && (size_ > 0 || rest != 0); ++k) {
                *--end = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
        }
        return end;
    }

private:
    void trim() {
        while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    }
    std::uint32_t limb_[49]{};
    int size_ = 0;
};

// The largest m for which m * 10^d fits 64 bits.
constexpr auto kScaleLimit = [] {
    std::array<std::uint64_t, 20> l{};
    for (int d = 0; d < 20; ++d) l[static_cast<std::size_t>(d)] = ~std::uint64_t{0} / kPow10[d];
    return l;
}();

// The exact scaler: m * 2^e times 10^d (m below 2^53) rounded to a whole number, ties to even,
// laid out as q / 10^d into the field. The usual values in 64 bits; any other (huge, tiny, many
// decimals) with whole numbers as wide as it takes.
void scaled(char* dst, int w, int d, bool negative, std::uint64_t m, int e) {
    if (m == 0) return fitDecimal(dst, w, d, negative, 0);
    if (e < 0 && e > -64 && d <= 19 && m <= kScaleLimit[d]) {
        const std::uint64_t n = m * kPow10[d];
        const int s = -e;
        const std::uint64_t rest = n & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);
        std::uint64_t q = n >> s;
        q += (rest + (q & 1)) > half ? 1 : 0;  // above the half, or on it with an odd q
        return fitDecimal(dst, w, d, negative, q);
    }
    Wide n(m);
    n.timesPow10(d);
    if (e >= 0) {
        n.shiftLeft(e);
    } else {
        const int s = -e;
        const bool half = n.bit(s - 1), above = n.anyBelow(s - 1);
        n.shiftRight(s);
        if (half && (above || n.odd())) n.addOne();
    }
    if (n.fits64()) return fitDecimal(dst, w, d, negative, n.low64());
    char digits[480];  // 1536 bits: at most 463 digits
    char* const end = digits + sizeof digits;
    const char* start = n.decimal(end);
    fitDecimal(dst, w, d, negative, start, static_cast<int>(end - start));
}

[[noreturn]] void wrongKind(const Layout& layout, const char* want) {
    throw std::logic_error(std::string("layout \"") + std::string(layout.source()) +
                           "\": value for " + want + " field is of another kind");
}

}  // namespace

namespace digits {

void exactDecimal(char* dst, int w, int d, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int be = static_cast<int>((bits >> 23) & 0xff);
    const bool negative = (bits >> 31) != 0;
    if (be == 0xff) return nonFinite(dst, w, (bits & 0x7fffffu) != 0, negative);
    if (d > 99) return stars(dst, w);  // (no layout has that many decimals)
    if (be == 0) return scaled(dst, w, d, negative, bits & 0x7fffffu, -149);
    scaled(dst, w, d, negative, (bits & 0x7fffffu) | 0x800000u, be - 150);
}

void exactDecimal(char* dst, int w, int d, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int be = static_cast<int>((bits >> 52) & 0x7ff);
    const bool negative = (bits >> 63) != 0;
    if (be == 0x7ff) return nonFinite(dst, w, (bits & 0xfffffffffffffull) != 0, negative);
    if (d > 99) return stars(dst, w);
    if (be == 0) return scaled(dst, w, d, negative, bits & 0xfffffffffffffull, -1074);
    scaled(dst, w, d, negative, (bits & 0xfffffffffffffull) | 0x10000000000000ull, be - 1075);
}

}  // namespace digits

void writeF(char* dst, int w, int d, double value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    decimalField(dst, w, d, value);
}
void writeF(char* dst, int w, int d, float value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    decimalField(dst, w, d, value);
}

void writeI(char* dst, int w, std::int64_t value) {
    std::memset(dst, ' ', static_cast<std::size_t>(w));
    wholeField(dst, w, value);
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

// Where the general writer stands in the list of values, and the skipped columns (nX) not
// written yet: they are written only when something follows them on the line.
struct List {
    std::span<const Value> values;
    std::size_t next = 0;
    std::size_t pendingBlanks = 0;
    bool done() const { return next >= values.size(); }
    void flushBlanks(Sink& sink) {
        if (pendingBlanks > 0) sink.blanks(pendingBlanks);
        pendingBlanks = 0;
    }
};

// Item `it` of the layout, with the values of the list from its next on: false when the list
// runs out at one of its fields (output ends there).
bool putItem(Sink& sink, const Layout& layout, const Item& it, List& list) {
    switch (it.edit) {
        case Edit::X:
            list.pendingBlanks += static_cast<std::size_t>(it.w);
            return true;
        case Edit::Text:
            list.flushBlanks(sink);
            sink.text(it.text);
            return true;
        case Edit::Slash:
            sink.put('\n');
            list.pendingBlanks = 0;
            return true;
        case Edit::A: {
            if (list.done()) return false;
            const Value& v = list.values[list.next++];
            if (v.kind != Value::Kind::Text) wrongKind(layout, "A");
            list.flushBlanks(sink);
            if (it.repeat > 1) {  // a name spread over the run of fields
                const std::size_t cols = static_cast<std::size_t>(it.repeat * it.w);
                copyText(sink.blanks(cols), v.s.data(), std::min(v.s.size(), cols));
            } else {
                writeA(sink.blanks(static_cast<std::size_t>(it.w)), it.w, v.s);
            }
            return true;
        }
        case Edit::I:
        case Edit::F: {
            // The run of fields that have values, filled in on blanks.
            const std::size_t left = list.values.size() - list.next;
            const int run = left < static_cast<std::size_t>(it.repeat) ? static_cast<int>(left) : it.repeat;
            if (run == 0) return false;
            list.flushBlanks(sink);
            char* dst = sink.blanks(static_cast<std::size_t>(run) * static_cast<std::size_t>(it.w));
            for (int k = 0; k < run; ++k, dst += it.w) {
                const Value& v = list.values[list.next++];
                if (it.edit == Edit::I) {
                    if (v.kind != Value::Kind::Int) wrongKind(layout, "I");
                    wholeField(dst, it.w, v.i);
                } else if (v.kind == Value::Kind::Float) {
                    decimalField(dst, it.w, it.d, v.f);
                } else if (v.kind == Value::Kind::Double) {
                    decimalField(dst, it.w, it.d, v.d);
                } else {
                    wrongKind(layout, "F");
                }
            }
            return run == it.repeat;
        }
    }
    return true;
}

}  // namespace

void write(std::string& out, const Layout& layout, std::span<const Value> values) {
    Sink sink(out);
    List list{values};
    const int count = layout.size();
    for (int i = 0;;) {
        if (i == count) {
            if (list.done()) break;
            // Values outlast the layout: a new line from the last top-level group, which must
            // hold a field (else the values could never be written).
            bool field = false;
            for (int k = layout.restart(); k < count && !field; ++k) field = Layout::isField(layout[k].edit);
            if (!field)
                throw std::logic_error(std::string("layout \"") + std::string(layout.source()) +
                                       "\" has no field for the values left");
            sink.put('\n');
            list.pendingBlanks = 0;
            i = layout.restart();
            continue;
        }
        if (!putItem(sink, layout, layout[i], list)) break;
        ++i;
        // Output stops after the last item and at a field when no value is left (literal text
        // before that field is still written).
        if (list.done() && (i == count || Layout::isField(layout[i].edit))) break;
    }
    if (!layout.noAdvance()) sink.put('\n');
    sink.finish();
}

}  // namespace records
