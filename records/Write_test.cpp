// Fw.d output agrees with the exact conversion of the binary value (std::to_chars, ties to
// even) for every width and number of decimals, for reals and doubles alike: the writer, its
// exact scaler alone, and its inline fast path wherever it takes a value; Iw output with the
// decimal digits; a record with the general writer's rules.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "records/Digits.h"
#include "records/Write.h"

namespace {

// The field as the exact conversion gives it: rounded digits, the leading zero dropped only
// when that makes it fit, asterisks when it does not.
template <class T>
std::string exactField(int w, int d, T v) {
    char buf[1200];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, d);
    std::string s(buf, r.ptr);
    if (d == 0) s += '.';
    if (std::signbit(v) && s[0] != '-') s.insert(0, "-");
    std::size_t z = s[0] == '-' ? 1 : 0;
    if (static_cast<int>(s.size()) > w && d > 0 && s[z] == '0') s.erase(z, 1);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// The writer, and the exact scaler by itself, against the exact conversion; the fast path, when it
// takes the value, likewise.
template <class T>
void expectExact(int w, int d, T v) {
    const std::size_t n = static_cast<std::size_t>(w);
    const std::string want = exactField(w, d, v);
    std::string out(n, '?');
    records::writeF(out.data(), w, d, v);
    ASSERT_EQ(out, want) << "F" << w << "." << d;
    std::string scaled(n, ' ');
    records::digits::exactDecimal(scaled.data(), w, d, v);
    ASSERT_EQ(scaled, want) << "F" << w << "." << d << ", the exact scaler";
    if constexpr (std::is_same_v<T, float>) {
        std::string fast(n, ' ');
        if (records::digits::commonFloat(fast.data(), w, d, v)) {
            ASSERT_EQ(fast, want) << "F" << w << "." << d << ", the fast path";
        }
    }
}

}  // namespace

TEST(WriteF, AgreesWithTheExactConversion) {
    std::mt19937_64 rng(11);
    for (int k = 0; k < 200000; ++k) {
        int d = static_cast<int>(rng() % 20);
        int w = d + 1 + static_cast<int>(rng() % 24);
        double sign = (rng() & 1) ? 1.0 : -1.0;
        double typical = sign * static_cast<double>(rng() % 100000000) * std::pow(10.0, static_cast<int>(rng() % 16) - 12);
        double tie = sign * std::ldexp(static_cast<double>(rng() % 100000) + 0.5, -static_cast<int>(rng() % 24));
        std::uint64_t b64 = rng();
        std::uint32_t b32 = static_cast<std::uint32_t>(b64 >> 17);
        double anyDouble;
        float anyFloat;
        std::memcpy(&anyDouble, &b64, sizeof anyDouble);
        std::memcpy(&anyFloat, &b32, sizeof anyFloat);
        for (double v : {typical, tie, anyDouble}) {
            if (std::isfinite(v)) expectExact(w, d, v);
            if (std::isfinite(static_cast<float>(v))) expectExact(w, d, static_cast<float>(v));
        }
        if (std::isfinite(anyFloat)) expectExact(w, d, anyFloat);
    }
    // Beyond 64 bits: values of every magnitude with up to 99 decimals, in fields wide enough
    // for all their digits or not.
    for (int k = 0; k < 20000; ++k) {
        const int d = static_cast<int>(rng() % 100);
        const int w = d + 1 + static_cast<int>(rng() % (k % 2 ? 30 : 330));
        std::uint64_t b64 = rng();
        double anyDouble;
        std::memcpy(&anyDouble, &b64, sizeof anyDouble);
        const double big = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 60);
        for (double v : {anyDouble, big, -big, static_cast<double>(static_cast<float>(big))}) {
            if (std::isfinite(v)) expectExact(w, d, v);
            if (std::isfinite(static_cast<float>(v))) expectExact(w, d, static_cast<float>(v));
        }
    }
    for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::min(), 0.5, 2.5, 1e22, 1.8446744073709552e19, 9.5e18})
        for (int d : {0, 1, 9, 20, 99})
            for (int w : {d + 1, d + 21, d + 320}) {
                expectExact(w, d, v);
                expectExact(w, d, -v);
                if (std::isfinite(static_cast<float>(v))) expectExact(w, d, static_cast<float>(v));
            }
    for (int d = 0; d < 20; ++d)  // zero and negative zero, in every width
        for (int w = 1; w <= d + 24; ++w)
            for (float z : {0.0f, -0.0f}) {
                expectExact(w, d, z);
                expectExact(w, d, static_cast<double>(z));
            }
}

TEST(WriteI, AgreesWithTheDecimalDigits) {
    // Each power of ten and the numbers beside it (where the digits grow by one), both signs, the
    // extremes, and numbers of every size in between; in every width, asterisks where they do not fit.
    std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t p = 1; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10)
        for (std::int64_t v : {p, p - 1, p + 1, 10 * p - 1}) values.insert(values.end(), {v, -v});
    std::mt19937_64 rng(12);
    for (int k = 0; k < 2000; ++k) values.push_back(static_cast<std::int64_t>(rng()) >> (rng() % 64));
    for (std::int64_t v : values) {
        char digits[24];
        const std::string text(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
        for (int w = 1; w <= 21; ++w) {
            char out[24];
            records::writeI(out, w, v);
            const std::size_t n = static_cast<std::size_t>(w);
            ASSERT_EQ(std::string(out, n), text.size() > n ? std::string(n, '*') : std::string(n - text.size(), ' ') + text)
                << "I" << w << " of " << v;
        }
    }
}

TEST(Write, RecordsLongerThanTheLineBufferAndLongLists) {
    // A line past the assembly buffer, and a field wider than it.
    EXPECT_EQ(records::format(records::Layout("3(100X, I5)"), 1, 2, 3),
              std::string(104, ' ') + "1" + std::string(104, ' ') + "2" + std::string(104, ' ') + "3\n");
    EXPECT_EQ(records::format(records::Layout("I3, F400.1, A2"), 7, 1.25f, "AB"),
              "  7" + std::string(397, ' ') + "1.2AB\n");
    // A list of more values than fit on the stack goes through the general path alike.
    std::vector<int> many(70), few(10);
    for (int k = 0; k < 70; ++k) many[static_cast<std::size_t>(k)] = k;
    for (int k = 0; k < 10; ++k) few[static_cast<std::size_t>(k)] = k;
    std::string expected;
    for (int line = 0; line < 7; ++line) {
        for (int k = 0; k < 10; ++k) expected += records::format(records::Layout("I3$"), line * 10 + k);
        expected += '\n';
    }
    EXPECT_EQ(records::format(records::Layout("10I3"), many), expected);
    EXPECT_EQ(records::format(records::Layout("10I3"), few), expected.substr(0, 31));
}

// A record given a value for every field ends after its last item (literal text written, nX
// not): it is the record of a layout with one more field, left without a value, so that output
// stops before it.
TEST(Write, AWholeRecordIsTheRecordOfALongerLayoutCutAtItsEnd) {
    std::mt19937_64 rng(5);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    const std::string texts[] = {"", "AB", "NAME OF A CANAL", "X"};
    for (int k = 0; k < 3000; ++k) {
        std::string layout;
        std::vector<records::Value> values;
        for (int n = 1 + below(7), i = 0; i < n; ++i) {
            if (i) layout += ", ";
            const int repeat = 1 + below(3);
            switch (below(6)) {
                case 0:
                    layout += std::to_string(repeat) + "I" + std::to_string(1 + below(8));
                    for (int r = 0; r < repeat; ++r) values.emplace_back(below(2000000) - 1000000);
                    break;
                case 1: {
                    const int w = 2 + below(12);
                    layout += std::to_string(repeat) + "F" + std::to_string(w) + "." + std::to_string(below(w));
                    for (int r = 0; r < repeat; ++r) {
                        const double v = (below(2000001) - 1000000) / 64.0;
                        if (below(2))
                            values.emplace_back(static_cast<float>(v));
                        else
                            values.emplace_back(v);
                    }
                    break;
                }
                case 2:  // a run of text fields takes one value
                    layout += std::to_string(repeat) + "A" + std::to_string(1 + below(5));
                    values.emplace_back(texts[below(4)]);
                    break;
                case 3: layout += std::to_string(1 + below(4)) + "X"; break;
                case 4: layout += "' CFS'"; break;
                default: layout += "'.'"; break;
            }
        }
        if (below(5) == 0) layout += ", $";
        const bool prompt = layout.back() == '$';
        const std::string longer = prompt ? layout.substr(0, layout.size() - 3) + ", I1, $" : layout + ", I1";
        std::string whole, general;
        records::write(whole, records::Layout(layout), values);
        records::write(general, records::Layout(longer), values);
        ASSERT_EQ(whole, general) << layout;
    }
}

TEST(Write, TextWithoutCharactersIsBlanks) {
    // An empty view may hold no pointer at all (a diversion without a reach has no reach
    // name): every text path writes blanks for it.
    const std::string_view none{};
    EXPECT_EQ(records::format(records::Layout("A5, 3A4, I2"), none, none, 7), std::string(17, ' ') + " 7\n");
    EXPECT_EQ(records::format(records::Layout("I2, A3"), 7, none), " 7   \n");
    std::vector<records::Value> values{records::Value(none), records::Value(none)};
    std::string out;
    records::write(out, records::Layout("2A3, A2"), values);
    EXPECT_EQ(out, std::string(8, ' ') + "\n");
}
