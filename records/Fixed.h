// The writer made for a layout known when the program is compiled, beside the general one of
// Write.h: appendFixed<layout>(out, a, b, c...) appends what records::append(out, layout, a, b,
// c...) appends for a one-line layout given a value for every field, each field laid out at its
// columns with its width and decimals fixed in the code, on a copy of the layout's empty line
// made when the program is compiled. The hot records of the reports and the results file use
// it; the layout stays the one definition of their columns.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "records/Digits.h"
#include "records/Layout.h"

namespace records {

namespace fixed {

// The first value (from 0) of item i of the layout.
constexpr int valueOf(const Layout& layout, int i) {
    int value = 0;
    for (int k = 0; k < i; ++k) {
        const Item& it = layout[k];
        value += it.edit == Edit::A ? 1 : it.edit == Edit::I || it.edit == Edit::F ? it.repeat : 0;
    }
    return value;
}

template <class T>
constexpr bool isWhole = std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>;
template <class T>
constexpr bool isReal = std::is_same_v<T, float> || std::is_same_v<T, double>;

template <class T>
std::string_view textOf(const T& v) {
    if constexpr (std::is_same_v<T, char>)
        return std::string_view(&v, 1);  // a one-character text (an A1 mark)
    else
        return std::string_view(v);
}

// One Iw or Fw.d field into its columns, which hold blanks already; w and d are constants of
// the code made for it (the field writers of Digits.h, inlined with them).
template <Edit E, int W, int D, class T>
[[gnu::always_inline]] inline void putNumber(char* dst, const T& v) {
    if constexpr (E == Edit::I) {
        static_assert(isWhole<T>, "a value for an I field that is no whole number");
        digits::wholeField(dst, W, static_cast<std::int64_t>(v));
    } else {
        static_assert(isReal<T>, "a value for an F field that is no float or double");
        digits::decimalField(dst, W, D, v);
    }
}

// The run of Iw or Fw.d fields of item i, into the line.
template <const Layout& L, int i, class Values, std::size_t... k>
[[gnu::always_inline]] inline void putRun(char* line, const Values& values, std::index_sequence<k...>) {
    constexpr Item it = L[i];
    constexpr int column = L.columnOfItem(i);
    constexpr std::size_t first = static_cast<std::size_t>(valueOf(L, i));
    (putNumber<it.edit, it.w, it.d>(line + column + static_cast<int>(k) * it.w, std::get<first + k>(values)), ...);
}

// Item i of the layout, into the line.
template <const Layout& L, int i, class Values>
[[gnu::always_inline]] inline void put(char* line, const Values& values) {
    constexpr Item it = L[i];
    constexpr int column = L.columnOfItem(i);
    constexpr int first = valueOf(L, i);
    if constexpr (it.edit == Edit::A) {  // (literal text stands in the empty line already)
        using T = std::remove_cvref_t<std::tuple_element_t<first, Values>>;
        static_assert(!isWhole<T> && !isReal<T>, "a number for an A field");
        const std::string_view v = textOf(std::get<first>(values));
        if (v.empty()) return;  // blanks (and an empty text may have no data to copy)
        if constexpr (it.repeat > 1) {  // a name spread over the run of fields
            constexpr std::size_t columns = static_cast<std::size_t>(it.repeat * it.w);
            std::memcpy(line + column, v.data(), v.size() < columns ? v.size() : columns);
        } else {
            const std::size_t w = static_cast<std::size_t>(it.w);
            if (v.size() >= w)
                std::memcpy(line + column, v.data(), w);
            else  // right-justified on the blanks
                std::memcpy(line + column + (w - v.size()), v.data(), v.size());
        }
    } else if constexpr (it.edit == Edit::I || it.edit == Edit::F) {
        putRun<L, i>(line, values, std::make_index_sequence<static_cast<std::size_t>(it.repeat)>());
    }
}

// The line of the layout before its fields are filled in: its literal text, blanks elsewhere,
// and its line end.
template <const Layout& L>
inline constexpr auto emptyLine = [] {
    constexpr std::size_t width = static_cast<std::size_t>(L.lastColumn());
    std::array<char, width + (L.noAdvance() ? 0 : 1)> line{};
    for (char& c : line) c = ' ';
    for (int i = 0; i < L.size(); ++i)
        if (L[i].edit == Edit::Text)
            for (std::size_t k = 0; k < L[i].text.size(); ++k)
                line[static_cast<std::size_t>(L.columnOfItem(i)) + k] = L[i].text[k];
    if constexpr (!L.noAdvance()) line[width] = '\n';
    return line;
}();

// Every item of the layout, into the line.
template <const Layout& L, class Values, int... i>
[[gnu::always_inline]] inline void putAll(char* line, const Values& values, std::integer_sequence<int, i...>) {
    (put<L, i>(line, values), ...);
}

}  // namespace fixed

template <const Layout& L, class... A>
void appendFixed(std::string& out, const A&... args) {
    static_assert(L.lineCount() == 1, "appendFixed writes one-line layouts");
    static_assert(sizeof...(A) == static_cast<std::size_t>(L.recordValues()),
                  "appendFixed takes a value for every field (a run of A fields takes one)");
    const std::size_t start = out.size();
    out.append(fixed::emptyLine<L>.data(), fixed::emptyLine<L>.size());
    char* const line = out.data() + start;
    const std::tuple<const A&...> values(args...);
    fixed::putAll<L>(line, values, std::make_integer_sequence<int, L.size()>());
}

}  // namespace records
