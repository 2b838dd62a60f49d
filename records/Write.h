// Writing a record: the values of a list laid out by a Layout, as the fixed-column files and
// reports hold them (right-justified numbers rounded to their decimals, asterisks when a value
// does not fit, text fields as they stand).
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/Layout.h"

namespace records {

// One value of an output list.
struct Value {
    enum class Kind : std::uint8_t { Int, Float, Double, Text };
    Kind kind;
    union {  // the member of its kind
        std::int64_t i;
        float f;
        double d;
        std::string_view s;
    };

    // Any whole number (a char or bool is no number here: it does not compile).
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
    constexpr Value(T v) : kind(Kind::Int), i(static_cast<std::int64_t>(v)) {}
    constexpr Value(float v) : kind(Kind::Float), f(v) {}
    constexpr Value(double v) : kind(Kind::Double), d(v) {}
    constexpr Value(std::string_view v) : kind(Kind::Text), s(v) {}
    constexpr Value(const char* v) : kind(Kind::Text), s(v) {}
    Value(const std::string& v) : kind(Kind::Text), s(v) {}
};

// Single fields, written into exactly w characters at dst (no terminator).
void writeF(char* dst, int w, int d, double value);
void writeF(char* dst, int w, int d, float value);
void writeI(char* dst, int w, std::int64_t value);
// Aw: a shorter value is right-justified (blanks before it), a longer one gives its first w.
void writeA(char* dst, int w, std::string_view value);

// Appends the record of `values` laid out by `layout` to `out`. Each line ends in '\n', the
// last one only when the layout has no trailing $. Output stops at the first field for which
// no value is left (literal text before it is still written); values that outlast the layout
// start a new line at the layout's last top-level group. A text value given to a repeated
// text field (6A4) fills the whole run of fields (24 columns), as a name held in 4-character
// words would. A value of the wrong kind for its field is a programming error (logic_error).
void write(std::string& out, const Layout& layout, std::span<const Value> values);

namespace detail {
template <class T>
concept Range = requires(const T& t) {
    std::begin(t);
    std::end(t);
} && !std::is_convertible_v<const T&, std::string_view>;

template <class T>
Value one(const T& a) {
    if constexpr (std::is_same_v<T, char>)
        return Value(std::string_view(&a, 1));  // a one-character text (an A1 mark)
    else
        return Value(a);
}

template <class T>
void collect(std::vector<Value>& v, const T& a) {
    if constexpr (Range<T>) {
        for (const auto& x : a) collect(v, x);
    } else {
        v.push_back(one(a));
    }
}

template <class T>
std::size_t countOf(const T& a) {
    if constexpr (Range<T>) {
        std::size_t n = 0;
        for (const auto& x : a) n += countOf(x);
        return n;
    } else {
        return 1;
    }
}

// Room for the values of a record on the stack; the slots are constructed as they are filled.
struct Slots {
    static constexpr std::size_t capacity = 64;
    union {
        Value items[capacity];
    };
    std::size_t size = 0;
    Slots() {}
    template <class T>
    void collect(const T& a) {
        if constexpr (Range<T>) {
            for (const auto& x : a) collect(x);
        } else {
            new (&items[size++]) Value(one(a));
        }
    }
};
}  // namespace detail

// Appends the record to `out`: append(out, layout, a, b, c...) writes what format gives,
// without a string of its own (lines assembled in one buffer).
template <class... A>
void append(std::string& out, const Layout& layout, const A&... args) {
    if constexpr ((detail::Range<A> || ...)) {
        if ((detail::countOf(args) + ...) <= detail::Slots::capacity) {
            detail::Slots slots;
            (slots.collect(args), ...);
            write(out, layout, std::span<const Value>(slots.items, slots.size));
        } else {
            std::vector<Value> values;
            (detail::collect(values, args), ...);
            write(out, layout, values);
        }
    } else if constexpr (sizeof...(A) == 0) {
        write(out, layout, {});
    } else {  // a list of single values: no allocation but the record's text
        const Value values[] = {detail::one(args)...};
        write(out, layout, values);
    }
}

// The record as a string: format(layout, a, b, c...). Arguments are numbers, text (a char is
// a text of one character), or ranges of them (a span or array of nine flows for 9F9.0).
template <class... A>
std::string format(const Layout& layout, const A&... args) {
    std::string out;
    out.reserve(static_cast<std::size_t>(layout.width()));
    append(out, layout, args...);
    return out;
}

}  // namespace records
