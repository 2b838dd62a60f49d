// The numbers of the record writers, laid out into columns that hold blanks already. An Iw field
// is one inline function; an Fw.d field is the inline fast path for the floats of a report
// (commonFloat), else the exact scaler of Write.cpp (exactDecimal), which serves every value.
// Both writers use these: the one made for a layout, with its widths and decimals constants of
// the code, and the general one. For records/ only.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace records::digits {

inline void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

inline constexpr std::uint64_t kPow10[20] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull,
                                             100000000000000000ull,
                                             1000000000000000000ull,
                                             10000000000000000000ull};

inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Whether the whole number v (a count of digits from 0 to 20) has at most n digits.
[[gnu::always_inline]] inline bool digitsFit(std::uint64_t v, int n) { return n >= 20 || (n >= 0 && v < kPow10[n]); }

// The digits of v (at least one) ending before `end`; returns their start.
[[gnu::always_inline]] inline char* putWhole(char* end, std::uint64_t v) {
    while (v > 0xffffffffu) {  // beyond 32 bits, two at a time down to the usual magnitudes
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    std::uint32_t x = static_cast<std::uint32_t>(v);
    while (x >= 10000) {  // four at a time
        const std::uint32_t four = x % 10000;
        x /= 10000;
        end -= 4;
        std::memcpy(end, kDigitPairs + 2 * (four / 100), 2);
        std::memcpy(end + 2, kDigitPairs + 2 * (four % 100), 2);
    }
    if (x >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (x % 100), 2);
        x /= 100;
    }
    if (x >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * x, 2);
    } else {
        *--end = static_cast<char>('0' + x);
    }
    return end;
}

// q / 10^d with d decimals ending before `end`: the decimals, the point, the whole part (0 when
// it is 0) unless `dropZero`, and the minus.
[[gnu::always_inline]] inline void putDecimal(char* end, int d, bool negative, std::uint64_t q, bool dropZero) {
    char* p = end;
    // The decimals four and two at a time, in 32-bit arithmetic for the usual magnitudes.
    auto decimals = [&](auto& x) {
        int k = d;
        for (; k >= 4; k -= 4) {
            const auto four = static_cast<std::uint32_t>(x % 10000);
            x /= 10000;
            p -= 4;
            std::memcpy(p, kDigitPairs + 2 * (four / 100), 2);
            std::memcpy(p + 2, kDigitPairs + 2 * (four % 100), 2);
        }
        if (k >= 2) {
            k -= 2;
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (x % 100), 2);
            x /= 100;
        }
        if (k == 1) {
            *--p = static_cast<char>('0' + x % 10);
            x /= 10;
        }
    };
    if (q <= 0xffffffffu) {
        std::uint32_t x = static_cast<std::uint32_t>(q);
        decimals(x);
        q = x;
    } else {
        decimals(q);
    }
    *--p = '.';
    if (!dropZero) p = putWhole(p, q);
    if (negative) *--p = '-';
}

// Iw of any whole number; asterisks when it does not fit.
[[gnu::always_inline]] inline void wholeField(char* dst, int w, std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Its digits beside the minus (20 columns hold any); the bound as two constants of the code
    // when w is one.
    if (negative ? w <= 20 && v >= kPow10[w - 1] : w < 20 && v >= kPow10[w]) return stars(dst, w);
    char* p = putWhole(dst + w, v);
    if (negative) *--p = '-';
}

// Fw.d of any value, exactly: the binary value times 10^d rounded to a whole number, ties to even
// (the rounding of printf's "%.*f"), laid out with the leading zero dropped when only that makes
// it fit, asterisks when it does not; NaN and Infinity as the GNU Fortran runtime writes them.
// (Write.cpp; its test holds it against the standard library's conversion.)
void exactDecimal(char* dst, int w, int d, float value);
void exactDecimal(char* dst, int w, int d, double value);

// The inline fast path of Fw.d: a float whose digits and minus fit beside a zero before the point
// (at most nine decimals, fewer than 20 columns): true, the field laid out as exactDecimal lays it
// out; false for any other value, which exactDecimal then takes. With w and d constants of the
// code (the writer made for a layout) whether it fits is one comparison and a zero is its text.
[[gnu::always_inline]] inline bool commonFloat(char* dst, int w, int d, float value) {
    static_assert(FLT_EVAL_METHOD == 0, "double arithmetic in double precision");
    if (d <= 9 && w < 20) {
        const bool negative = std::signbit(value);
        const int room = w - 1 - (negative ? 1 : 0);  // the columns beside the point and the minus
        if (room > d) {  // a zero before the point fits
            if (value == 0) {  // 0, and -0 with its minus
                std::memcpy(dst + (w - d - 2), "0.000000000", static_cast<std::size_t>(d + 2));
                if (negative) dst[w - d - 3] = '-';
                return true;
            }
            // |value| * 10^d is exact in a double (24 bits of the float, at most 21 of 5^d); below
            // 2^52, adding and taking away 2^52 rounds it to a whole number, ties to even (the
            // default rounding, the only one the programs use).
            const double x = std::fabs(static_cast<double>(value)) * static_cast<double>(kPow10[d]);
            if (x < 0x1p52) {  // also false for infinity and NaN
                const std::uint64_t q = static_cast<std::uint64_t>((x + 0x1p52) - 0x1p52);
                // its digits fit (the bound as two constants of the code when w is one)
                if (q < (negative ? kPow10[w - 2] : kPow10[w - 1])) {
                    putDecimal(dst + w, d, negative, q, false);
                    return true;
                }
            }
        }
    }
    return false;
}

// Fw.d of a float or a double, on blanks.
[[gnu::always_inline]] inline void decimalField(char* dst, int w, int d, float value) {
    if (!commonFloat(dst, w, d, value)) exactDecimal(dst, w, d, value);
}
inline void decimalField(char* dst, int w, int d, double value) { exactDecimal(dst, w, d, value); }

}  // namespace records::digits
