// The writer made for a layout lays out what the general writer lays out, record by record, for
// the layouts of the hot records and for every kind of item and value (numbers that do not fit,
// non-finite and negative zero, the magnitudes outside the fast path, short and long texts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/Fixed.h"
#include "records/Write.h"

namespace {

constexpr records::Layout diversionRow{"1X, I7, 2X, 5A4, I9, 7F12.1"};
constexpr records::Layout resultRecord{"I8, 'D', I7, 5F10.1"};
constexpr records::Layout traceLine{"' ', I5, 2F10.3, F10.7"};
constexpr records::Layout mixed{"'1', A1, 2X, A6, F7.0, I3, 3F9.2, \"END'S\", 4X, F5.3, 3X"};
constexpr records::Layout prompt{"' VALUE? ', F8.2, 1X, $"};
constexpr records::Layout reachRow{"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11"};
// Every width and decimals the fixed fields treat apart: below and at nine columns, one column
// for the zero before the point or none, up to nine decimals and beyond, up to 19 columns and beyond.
constexpr records::Layout reals{"F1.0, F2.0, F2.1, F3.1, F4.2, F5.3, F7.0, F8.2, F9.0, F9.7, F10.1, F10.3, F10.7, "
                                "F10.9, F12.1, F12.9, F13.10, F19.9, F20.1"};
constexpr records::Layout wholes{"I1, I2, I3, I5, I7, I8, I9, I11, I19, I20"};

std::mt19937 rng(20261231);

// A float of any kind: the magnitudes of a report, wide and tiny ones, ties, the edge values.
float anyFloat() {
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0: {
            const float edge[] = {0.0f, -0.0f, 0.05f, -0.05f, 0.25f, 2.5f, 999999.95f, 1e7f, -1e9f, 1e-30f,
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::max()};
            return edge[std::uniform_int_distribution<std::size_t>(0, std::size(edge) - 1)(rng)];
        }
        case 1: return std::ldexp(std::uniform_real_distribution<float>(-1, 1)(rng),
                                  std::uniform_int_distribution<int>(-140, 127)(rng));
        case 2: return static_cast<float>(std::uniform_int_distribution<int>(-2000, 2000)(rng)) / 8.0f;
        default: return std::uniform_real_distribution<float>(-5000.0f, 120000.0f)(rng);
    }
}

std::int64_t anyWhole() {
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0: return std::uniform_int_distribution<std::int64_t>(-99999999999, 99999999999)(rng);
        case 1: return std::uniform_int_distribution<int>(-9, 9)(rng);
        default: return std::uniform_int_distribution<int>(-999999, 99999999)(rng);
    }
}

std::string anyText() {
    std::string t(std::uniform_int_distribution<std::size_t>(0, 26)(rng), ' ');
    for (char& c : t) c = static_cast<char>(std::uniform_int_distribution<int>('A', 'Z')(rng));
    return t;
}

TEST(AppendFixed, SameRecordsAsTheGeneralWriter) {
    for (int n = 0; n < 20000; ++n) {
        std::string fixed = "before ", general = "before ";
        const std::string name = anyText(), mark = anyText(), word = anyText();
        const int number = static_cast<int>(anyWhole() % 100000000), reach = static_cast<int>(anyWhole() % 1000000);
        const float v[7] = {anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat()};
        const double d = static_cast<double>(anyFloat()) * (1 + 1e-9);
        const long long whole = anyWhole();

        records::appendFixed<diversionRow>(fixed, number, name, reach, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        records::append(general, diversionRow, number, name, reach, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        records::appendFixed<resultRecord>(fixed, whole, number, v[0], v[1], d, v[3], v[4]);
        records::append(general, resultRecord, whole, number, v[0], v[1], d, v[3], v[4]);
        records::appendFixed<traceLine>(fixed, reach, d, v[5], v[6]);
        records::append(general, traceLine, reach, d, v[5], v[6]);
        const char flag = mark.empty() ? 'X' : mark[0];
        records::appendFixed<mixed>(fixed, flag, std::string_view(word), v[1], number, v[2], d, v[3], v[4]);
        records::append(general, mixed, flag, std::string_view(word), v[1], number, v[2], d, v[3], v[4]);
        records::appendFixed<prompt>(fixed, v[5]);
        records::append(general, prompt, v[5]);
        const std::string reachName = anyText();
        const int length = static_cast<int>(reachName.size());  // 0 to 26: I2 overflows too
        records::appendFixed<reachRow>(fixed, length, reachName, "*", std::string_view(word), number % 1000, v[0],
                                       v[1], v[2], v[3], v[4], v[5], v[6], v[0] * 0.001f, v[1] * 1e3f, whole);
        records::append(general, reachRow, length, reachName, "*", std::string_view(word), number % 1000, v[0], v[1],
                        v[2], v[3], v[4], v[5], v[6], v[0] * 0.001f, v[1] * 1e3f, whole);
        ASSERT_EQ(fixed, general) << "case " << n;
    }
}

// The values at every edge of the fixed fields: each power of ten as the field scales it and
// the floats beside it (where the digits grow by one, or rounding carries into a new digit),
// the ties of each number of decimals, the largest values scaled exactly, negatives, -0,
// values that round to 0, non-finite values; and whole numbers at each power of ten.
TEST(AppendFixed, SameFieldsAsTheGeneralWriterAtEveryEdge) {
    std::vector<float> values = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(), 0x1p52f, 0x1p53f, 0x1p63f, 0x1p64f};
    for (int d = 0; d <= 10; ++d) {
        for (int k = -1; k <= 20; ++k) {
            const double unit = std::pow(10.0, -d);  // one in the last decimal
            for (double edge : {std::pow(10.0, k) * unit, std::pow(10.0, k) * unit - unit / 2, unit / 2}) {
                const float f = static_cast<float>(edge);
                values.insert(values.end(), {f, std::nextafter(f, 0.0f), std::nextafter(f, 1e38f)});
            }
            values.push_back(static_cast<float>(0x1p52 * unit));  // where the fast rounding ends
        }
        for (int odd : {1, 3, 5, 7, 99, 12345, 999999})  // halfway between two values of d decimals
            values.push_back(std::ldexp(static_cast<float>(odd), -(d + 1)));
    }
    for (std::size_t n = values.size(), k = 0; k < n; ++k) values.push_back(-values[k]);
    for (float v : values) {
        std::string fixed, general;
        records::appendFixed<reals>(fixed, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v);
        records::append(general, reals, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v);
        ASSERT_EQ(fixed, general) << std::hexfloat << v;
    }

    std::vector<std::int64_t> wholeValues = {std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t p = 1; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10)  // up to 10^18
        for (std::int64_t v : {p, p - 1, p + 1, -p, 1 - p, -p - 1, 10 * p, 10 * p - 1, -10 * p, 1 - 10 * p})
            wholeValues.push_back(v);
    for (std::int64_t v : wholeValues) {
        std::string fixed, general;
        records::appendFixed<wholes>(fixed, v, v, v, v, v, v, v, v, v, v);
        records::append(general, wholes, v, v, v, v, v, v, v, v, v, v);
        ASSERT_EQ(fixed, general) << v;
    }
}

}  // namespace
