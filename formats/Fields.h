// A record's fields named once: a table of {name, &member} in the order of the record's values,
// from which its reader (fromRecord), its plain reader (fromPlainLine), its writer (lineOf) and
// the names of its Definition (namesOf) are all made. A record type R declares
//     static constexpr records::Layout layout{...};         // the layout its values are counted in
//     static constexpr auto fields = std::tuple{...};       // or a std::array of like fields
// Each entry takes the layout's next value: an int, float or double member one I or F field, a
// char one A1 field, a std::string member the rest of its run of A fields (4A4 is one name), a
// std::array<T, N> member N fields (named name1 to nameN), a Letter one A1 field that the record
// does not keep (its type letter: skipped when read, written as the letter).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "formats/Definition.h"
#include "records/Read.h"
#include "records/Write.h"

namespace formats {

template <class R, class T>
struct Field {
    using Type = T;
    std::string_view name;
    T R::*member;
};
template <class R, class T>
constexpr Field<R, T> field(std::string_view name, T R::*member) {
    return {name, member};
}

// A field that holds the record's type letter.
struct Letter {
    std::string_view name;
    char letter;
};

namespace fields {

template <class T>
struct isArray : std::false_type {};
template <class T, std::size_t N>
struct isArray<std::array<T, N>> : std::true_type {};

// Fields of the layout from field f to the end of its item (a run of A fields read as one text).
constexpr int restOfItem(const records::Layout& layout, int f) {
    for (int i = 0; i < layout.size(); ++i) {
        if (!records::Layout::isField(layout[i].edit)) continue;
        if (f < layout[i].repeat) return layout[i].repeat - f;
        f -= layout[i].repeat;
    }
    return 1;
}
constexpr int widthOfItem(const records::Layout& layout, int f) {
    for (int i = 0; i < layout.size(); ++i) {
        if (!records::Layout::isField(layout[i].edit)) continue;
        if (f < layout[i].repeat) return (layout[i].repeat - f) * layout[i].w;
        f -= layout[i].repeat;
    }
    return 0;
}

template <class T>
T valueOf(const records::Record& r, int f) {
    if constexpr (std::is_same_v<T, int>) return r.i(f);
    else if constexpr (std::is_same_v<T, float>) return r.f(f);
    else if constexpr (std::is_same_v<T, double>) return r.d(f);
    else if constexpr (std::is_same_v<T, char>) return r.a(f)[0];
    else static_assert(!sizeof(T), "an int, float, double or char member");
}

// Entry e read from field f on (fields beyond the record's count leave their members as they are).
template <class R, class E>
void read(const records::Layout& layout, const E& e, const records::Record& r, R& x, int& f) {
    if constexpr (std::is_same_v<E, Letter>) {
        ++f;
    } else {
        using T = std::remove_cvref_t<decltype(x.*e.member)>;
        T& m = x.*e.member;
        if constexpr (std::is_same_v<T, std::string>) {
            const int n = restOfItem(layout, f);
            if (f < r.count()) {
                m.clear();
                for (int k = 0; k < n; ++k) m += r.a(f + k);
            }
            f += n;
        } else if constexpr (isArray<T>::value) {
            for (std::size_t k = 0; k < m.size(); ++k, ++f)
                if (f < r.count()) m[k] = valueOf<typename T::value_type>(r, f);
        } else {
            if (f < r.count()) m = valueOf<T>(r, f);
            ++f;
        }
    }
}

// What the writer takes for entry e at field f: a text padded to its run of A fields, a letter,
// the member's value.
template <class R, class E>
auto written(const records::Layout& layout, const E& e, const R& x, int& f) {
    if constexpr (std::is_same_v<E, Letter>) {
        ++f;
        return e.letter;
    } else {
        using T = std::remove_cvref_t<decltype(x.*e.member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            const int w = widthOfItem(layout, f);
            f += restOfItem(layout, f);
            return padded(x.*e.member, static_cast<std::size_t>(w));
        } else {
            if constexpr (isArray<T>::value) f += static_cast<int>(std::tuple_size_v<T>);
            else ++f;
            return x.*e.member;
        }
    }
}

// The names, blank-separated, into out (when not null); their length.
template <class Table>
constexpr std::size_t names(const Table& table, char* out) {
    std::size_t n = 0;
    auto put = [&](std::string_view s) {
        for (char c : s) {
            if (out) out[n] = c;
            ++n;
        }
    };
    auto one = [&](const auto& e) {
        using E = std::remove_cvref_t<decltype(e)>;
        std::size_t copies = 0;
        if constexpr (!std::is_same_v<E, Letter>) {
            if constexpr (isArray<typename E::Type>::value) {
                static_assert(std::tuple_size_v<typename E::Type> <= 9, "names 1 to 9");
                copies = std::tuple_size_v<typename E::Type>;
            }
        }
        const std::size_t times = copies ? copies : 1;
        for (std::size_t k = 1; k <= times; ++k) {
            if (n > 0) put(" ");
            put(e.name);
            if (copies) put(std::string_view("123456789").substr(k - 1, 1));
        }
    };
    std::apply([&](const auto&... e) { (one(e), ...); }, table);
    return n;
}

template <class R>
inline constexpr auto namesText = [] {
    std::array<char, names(R::fields, nullptr)> out{};
    names(R::fields, out.data());
    return out;
}();

}  // namespace fields

// The record from a record read with R's layout or with a first part of it.
template <class R>
R fromRecord(const records::Record& r) {
    R x{};
    int f = 0;
    std::apply([&](const auto&... e) { (fields::read(R::layout, e, r, x, f), ...); }, R::fields);
    return x;
}

// As fromRecord(Record::load(L, line)) for a line of the plain kind (records::readPlain); false
// for any other line, `x` then unchanged. L is a one-line layout whose fields the table's members
// fill one for one.
template <class R, const records::Layout& L>
bool fromPlainLine(std::string_view line, R& x) {
    R r{};
    const bool plain =
        std::apply([&](const auto&... e) { return records::readPlain<L>(line, (r.*e.member)...); }, R::fields);
    if (plain) x = r;
    return plain;
}

// The record as the file holds it, with its line end: by R's layout, or by another of the same
// fields (one that writes the values with decimals of their own).
template <class R>
std::string lineOf(const R& x, const records::Layout& layout = R::layout) {
    int f = 0;
    // braced, so that the entries are taken in order
    const auto values =
        std::apply([&](const auto&... e) { return std::tuple{fields::written(layout, e, x, f)...}; }, R::fields);
    return std::apply([&](const auto&... v) { return records::format(layout, v...); }, values);
}

// The names of R's values, blank-separated, as a Definition gives them.
template <class R>
inline constexpr std::string_view namesOf{fields::namesText<R>.data(), fields::namesText<R>.size()};

}  // namespace formats
