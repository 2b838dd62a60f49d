// The reader made for a layout (readPlain) reads what the general reader reads: it takes a line
// only when the general reader reads it, with the same values to the bit, and leaves every other
// line (a damaged one, which the general reader refuses with its message, among them) to it.
// Random lines of the daily files' layouts, of the rights file's and of one with texts and skipped
// columns, drawn from digits, blanks, signs, points, exponents, letters and CRs, of every length
// around the layout's.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "records/Read.h"

namespace {

constexpr records::Layout diversionDay{"I8, A1, I7, F7.0"};
constexpr records::Layout flowDay{"I8, A1, I4, I3, F7.0"};
constexpr records::Layout reservoirDay{"I8, A1, I7, 3F7.0"};
constexpr records::Layout mixed{"1X, I5, 2X, 2A4, F10.3, 'AB', I3, F4.2"};
constexpr records::Layout right{"I6,I2,I2,5X,F10.3,I10,2I5,F6.0,2I5"};

std::mt19937 rng(4242);

// A line of the layout's fields as a file holds them (numbers right-justified, some blank, some
// with a sign or a point), then damaged in a few places, cut short or made longer.
std::string anyLine(const records::Layout& layout) {
    static const char alphabet[] = "0123456789  -+.EeDdAZ\r";
    std::string line;
    for (const records::Item& it : layout) {
        if (it.edit == records::Edit::Text) line += it.text;
        if (!records::Layout::isField(it.edit)) {
            if (it.edit == records::Edit::X) line.append(static_cast<std::size_t>(it.w), ' ');
            continue;
        }
        for (int r = 0; r < it.repeat; ++r) {
            std::string f;
            const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
            if (it.edit == records::Edit::A) {
                f = std::string(1, static_cast<char>('A' + rng() % 26));
            } else if (kind > 0) {
                f = std::to_string(std::uniform_int_distribution<long long>(0, 99999999999)(rng) % 
                                   static_cast<long long>(std::pow(10.0, std::uniform_int_distribution<int>(1, it.w)(rng))));
                if (it.edit == records::Edit::F && kind > 3) f.insert(f.size() - std::min<std::size_t>(f.size(), rng() % 3), ".");
                if (kind == 9) f.insert(0, rng() % 2 ? "-" : "+");
            }
            if (f.size() < static_cast<std::size_t>(it.w)) f.insert(0, static_cast<std::size_t>(it.w) - f.size(), ' ');
            line += f.substr(f.size() - static_cast<std::size_t>(it.w));
        }
    }
    for (int k = std::uniform_int_distribution<int>(-4, 2)(rng); k > 0 && !line.empty(); --k)
        line[rng() % line.size()] = alphabet[rng() % (sizeof alphabet - 1)];
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
        case 0: line.resize(rng() % (line.size() + 1)); break;
        case 1: line += "  1234.5"; break;
        case 2: line += "\r"; break;
        default: break;
    }
    return line;
}

// readPlain of `line` into values of types T..., against load: a line it takes reads so, to the
// bit. Returns whether it took the line.
template <const records::Layout& L, class... T>
bool expectSamePlainReading(const std::string& line) {
    std::tuple<T...> values;
    const bool plain = std::apply([&](T&... v) { return records::readPlain<L>(line, v...); }, values);
    if (!plain) return false;
    records::Record general;
    try {
        general.load(L, line, {"FLOWAC.HSD", 7});
    } catch (const records::ReadError& e) {
        ADD_FAILURE() << '"' << line << "\" taken by readPlain, refused by load: " << e.what();
        return true;
    }
    [&]<std::size_t... k>(std::index_sequence<k...>) {
        const auto same = [&](int f, const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int32_t>) {
                EXPECT_EQ(v, general.i(f)) << '"' << line << "\" field " << f;
            } else if constexpr (std::is_same_v<V, char>) {
                EXPECT_EQ(v, general.a(f)[0]) << '"' << line << "\" field " << f;
            } else if constexpr (std::is_same_v<V, std::string_view>) {
                EXPECT_EQ(v, general.a(f)) << '"' << line << "\" field " << f;
            } else {
                const V g = std::is_same_v<V, float> ? V(general.f(f)) : V(general.d(f));
                EXPECT_EQ(std::memcmp(&v, &g, sizeof v), 0) << '"' << line << "\" field " << f << ": " << v << " " << g;
            }
        };
        (same(static_cast<int>(k), std::get<k>(values)), ...);
    }(std::index_sequence_for<T...>());
    return true;
}

TEST(ReadPlain, TakesOnlyWhatTheGeneralReaderReadsAndReadsItSo) {
    using sv = std::string_view;
    for (const std::string line : {"13205640A2024183   12.3", "13205640A2024183       ", "-1234567 2024183-  .5 ",
                                   "13185000A2024183  1E3  ", "13185000A 024183  12 3 ", "13185000A2024183 12.3\r"})
        expectSamePlainReading<diversionDay, int, char, int, float>(line);
    int taken = 0;
    for (int n = 0; n < 10000; ++n) {
        taken += expectSamePlainReading<diversionDay, int, char, int, float>(anyLine(diversionDay));
        taken += expectSamePlainReading<flowDay, int, char, int, int, float>(anyLine(flowDay));
        taken += expectSamePlainReading<reservoirDay, int, char, int, double, float, float>(anyLine(reservoirDay));
        taken += expectSamePlainReading<mixed, int, sv, sv, double, int, float>(anyLine(mixed));
        taken += expectSamePlainReading<right, int, int, int, double, int, int, int, float, int, int>(anyLine(right));
        if (HasFailure()) return;
    }
    EXPECT_GT(taken, 10000);  // the lines of the plain kind, read the fast way
}

TEST(ReadPlain, ClearLinesOfTheDailyFiles) {
    int number = 0, date = 0;
    char flag = 0;
    float value = -1;
    ASSERT_TRUE(records::readPlain<diversionDay>("13205640A2024183  -12.3", number, flag, date, value));
    EXPECT_EQ(number, 13205640);
    EXPECT_EQ(flag, 'A');
    EXPECT_EQ(date, 2024183);
    EXPECT_EQ(value, -12.3f);
    ASSERT_TRUE(records::readPlain<diversionDay>("      -5 2024183       and more", number, flag, date, value));
    EXPECT_EQ(number, -5);
    EXPECT_EQ(flag, ' ');
    EXPECT_EQ(value, 0.0f);
    // Left to the general reader: short, blank, signed with a plus, an exponent, a blank inside.
    for (const char* line : {"13205640A2024183   12.", "        A2024183   12.3", "+1234567A2024183   12.3",
                             "13205640A2024183  1E3  ", "13205640A2024183  12 3 "})
        EXPECT_FALSE(records::readPlain<diversionDay>(line, number, flag, date, value)) << line;
}

}  // namespace
