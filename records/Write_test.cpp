// Fw.d output agrees with the exact conversion of the binary value (std::to_chars, ties to
// even) for every width and number of decimals, for reals and doubles alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/Write.h"

namespace {

// The field as the exact conversion gives it: rounded digits, the leading zero dropped only
// when that makes it fit, asterisks when it does not.
template <class T>
std::string exactField(int w, int d, T v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, d);
    std::string s(buf, r.ptr);
    if (d == 0) s += '.';
    if (std::signbit(v) && s[0] != '-') s.insert(0, "-");
    std::size_t z = s[0] == '-' ? 1 : 0;
    if (static_cast<int>(s.size()) > w && d > 0 && s[z] == '0') s.erase(z, 1);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

template <class T>
void expectExact(int w, int d, T v) {
    char out[64];
    records::writeF(out, w, d, v);
    ASSERT_EQ(std::string(out, static_cast<std::size_t>(w)), exactField(w, d, v)) << "F" << w << "." << d;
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
