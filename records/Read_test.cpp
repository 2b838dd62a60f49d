// Fw.d input read straight from the field agrees, bit for bit, with the general conversion of
// the field's normalized text (strtof / strtod rounding), and refuses the same texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "records/Layout.h"
#include "records/Read.h"

namespace {

template <class T>
std::uint64_t bits(T v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof v);
    return b;
}

}  // namespace

TEST(ReadF, AgreesWithTheGeneralConversion) {
    std::mt19937_64 rng(23);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    const char* layouts[] = {"F7.0", "F10.1", "F12.3", "F20.2", "F26.9", "F30.0"};
    const char pool[] = "0123456789012345678901234567890123456789 .+-E";
    for (int k = 0; k < 100000; ++k) {
        records::Layout layout{layouts[below(6)]};
        const records::Item& it = layout[0];
        std::string text;
        if (below(4) == 0) {  // anything from the characters of a number
            for (int c = 0, n = 1 + below(it.w); c < n; ++c) text.push_back(pool[below(sizeof pool - 1)]);
        } else {  // a well-formed number: digits, maybe a point, maybe an exponent
            if (below(3) == 0) text.push_back("+-"[below(2)]);
            int digits = 1 + below(it.w - 1);
            int point = below(digits + 2);
            for (int c = 0; c < digits; ++c) {
                if (c == point) text.push_back('.');
                text.push_back(static_cast<char>(c == 0 && below(3) == 0 ? '0' : '0' + below(10)));
            }
            if (below(4) == 0) text += "E" + std::to_string(below(90) - 45);
            if (below(5) == 0) text.insert(static_cast<std::size_t>(below(static_cast<int>(text.size()) + 1)), " ");
        }
        if (static_cast<int>(text.size()) > it.w) text.resize(static_cast<std::size_t>(it.w));
        text.insert(0, static_cast<std::size_t>(it.w) - text.size(), ' ');

        std::string normalized;
        const char* why = nullptr;
        bool readable = records::parseF(text, it.d, normalized, why);
        SCOPED_TRACE("\"" + text + "\" " + std::string(layout.source()));
        if (!readable) {
            EXPECT_THROW(records::Record::read(layout, text), records::ReadError);
            continue;
        }
        records::Record r = records::Record::read(layout, text);
        ASSERT_EQ(bits(r.f(0)), bits(records::toFloat(normalized)));
        ASSERT_EQ(bits(r.d(0)), bits(records::toDouble(normalized)));
    }
}

TEST(ReadF, ReusedRecordHoldsNothingAfterAnUnreadableLine) {
    constexpr records::Layout row{"I5, F7.0, A3"};
    records::Record r;
    r.load(row, "   12  114.5ABC");
    EXPECT_EQ(r.i(0), 12);
    EXPECT_EQ(r.f(1), 114.5f);
    EXPECT_EQ(r.a(2), "ABC");
    EXPECT_THROW(r.load(row, "   12  11x.5ABC"), records::ReadError);
    EXPECT_EQ(r.count(), 0);
    r.load(row, "    7 -1.5E2");
    EXPECT_EQ(r.f(1), -150.f);
    EXPECT_EQ(r.a(2), "   ");
}

// A line is given to the reader without its line end, and a CR in it is a character of the line;
// given with its LF, the LF and the one CR directly before it are dropped, and no other.
TEST(Read, OnlyTheCrBeforeAGivenLfIsALineEnd) {
    constexpr records::Layout row{"I5, F7.0, A4"};
    const struct {
        const char* line;
        const char* name;       // the A4 as read; null: the F7.0 is unreadable
    } cases[] = {
        {"   12  114.5AB", "AB  "},    {"   12  114.5AB\n", "AB  "}, {"   12  114.5AB\r\n", "AB  "},
        {"   12  114.5AB\r", "AB\r "}, {"   12  114.5AB\r\r\n", "AB\r "}, {"   12  114.5\r", "\r   "},
        {"   12  114.\r", nullptr},   {"   12  114.\r\r\n", nullptr}, {"   12  11\r.5AB", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        if (c.name == nullptr) {
            EXPECT_THROW(records::Record::read(row, c.line), records::ReadError);
            continue;
        }
        const records::Record r = records::Record::read(row, c.line);
        EXPECT_EQ(r.f(1), 114.5f);
        EXPECT_EQ(r.a(2), c.name);
    }
}
