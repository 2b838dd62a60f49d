// Output of Fw.d, Iw, Aw fields and of whole records.
#include "records/Write.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace records {

namespace {

void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

void rightJustify(char* dst, int w, const char* s, int n) {
    std::memset(dst, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(dst + (w - n), s, static_cast<std::size_t>(n));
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

[[noreturn]] void wrongKind(const Layout& layout, const char* want) {
    throw std::logic_error(std::string("layout \"") + std::string(layout.source()) +
                           "\": value for " + want + " field is of another kind");
}

}  // namespace

void writeF(char* dst, int w, int d, double value) { writeFixed(dst, w, d, value); }
void writeF(char* dst, int w, int d, float value) { writeFixed(dst, w, d, value); }

void writeI(char* dst, int w, std::int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    int n = static_cast<int>(r.ptr - buf);
    if (n > w) return stars(dst, w);
    rightJustify(dst, w, buf, n);
}

void writeA(char* dst, int w, std::string_view value) {
    int n = static_cast<int>(value.size());
    if (n >= w) {
        std::memcpy(dst, value.data(), static_cast<std::size_t>(w));
        return;
    }
    rightJustify(dst, w, value.data(), n);
}

void write(std::string& out, const Layout& layout, std::span<const Value> values) {
    std::size_t next = 0;     // next value to write
    int pendingBlanks = 0;    // nX: columns skipped, written only when something follows
    const int count = layout.size();
    int i = 0;
    auto flushBlanks = [&] {
        if (pendingBlanks > 0) out.append(static_cast<std::size_t>(pendingBlanks), ' ');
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
            out.push_back('\n');
            pendingBlanks = 0;
            i = layout.restart();
            continue;
        }
        const Item& it = layout[i];
        switch (it.edit) {
            case Edit::X:
                pendingBlanks += it.w;
                break;
            case Edit::Text:
                flushBlanks();
                out.append(it.text);
                break;
            case Edit::Slash:
                out.push_back('\n');
                pendingBlanks = 0;
                break;
            case Edit::I:
            case Edit::F:
            case Edit::A: {
                for (int k = 0; k < it.repeat; ++k) {
                    if (next >= values.size()) goto done;
                    const Value& v = values[next];
                    flushBlanks();
                    std::size_t at = out.size();
                    if (it.edit == Edit::A) {
                        if (v.kind != Value::Kind::Text) wrongKind(layout, "A");
                        ++next;
                        if (it.repeat > 1) {  // a name spread over the run of fields
                            int cols = (it.repeat - k) * it.w;
                            out.append(static_cast<std::size_t>(cols), ' ');
                            std::size_t n = std::min<std::size_t>(v.s.size(), static_cast<std::size_t>(cols));
                            std::memcpy(out.data() + at, v.s.data(), n);
                            break;
                        }
                        out.append(static_cast<std::size_t>(it.w), ' ');
                        writeA(out.data() + at, it.w, v.s);
                        continue;
                    }
                    out.append(static_cast<std::size_t>(it.w), ' ');
                    char* dst = out.data() + at;
                    if (it.edit == Edit::I) {
                        if (v.kind != Value::Kind::Int) wrongKind(layout, "I");
                        writeI(dst, it.w, v.i);
                    } else if (v.kind == Value::Kind::Float) {
                        writeF(dst, it.w, it.d, v.f);
                    } else if (v.kind == Value::Kind::Double) {
                        writeF(dst, it.w, it.d, v.d);
                    } else {
                        wrongKind(layout, "F");
                    }
                    ++next;
                }
                break;
            }
        }
        ++i;
        if (i == count && next >= values.size()) break;
        // Output stops at a field with no value left; text before it has been written.
        if (next >= values.size() && i < count && Layout::isField(layout[i].edit)) break;
    }
done:
    if (!layout.noAdvance()) out.push_back('\n');
}

}  // namespace records
