// The digits of the record writer's numbers, laid out into columns that hold blanks already:
// the common magnitudes inline (so that a field of known width and decimals is laid out by
// code made for it), anything else by the general path of Write.cpp. For records/ only.
#pragma once

#include <array>
#include <bit>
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

// Number of decimal digits of v (at least one).
[[gnu::always_inline]] inline int digitCount(std::uint64_t v) {
    int t = (64 - std::countl_zero(v | 1)) * 1233 >> 12;  // about log10 of the top bit
    return t - (v < kPow10[t] ? 1 : 0) + 1;
}

// Writes the digits of v (at least one) ending before `end`; returns their start.
[[gnu::always_inline]] inline char* wholeDigits(char* end, std::uint64_t v) {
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

// Writes q / 10^d with d decimals ending before `end`: the decimals, the point, the whole part
// (0 when it is 0) unless `dropZero`, and the minus.
[[gnu::always_inline]] inline void layDigits(char* end, int d, bool negative, std::uint64_t q, bool dropZero) {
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
    if (!dropZero) p = wholeDigits(p, q);
    if (negative) *--p = '-';
}

// Lays out q / 10^d with d decimals into the w columns at dst, which hold blanks already
// (the leading zero dropped when only that makes it fit, asterisks when it does not fit).
[[gnu::always_inline]] inline void layFixed(char* dst, int w, int d, bool negative, std::uint64_t q) {
    int digits = digitCount(q);
    bool zeroWhole = digits <= d;
    int n = (zeroWhole ? 1 : digits - d) + 1 + d + (negative ? 1 : 0);
    bool dropZero = false;
    if (n > w && d > 0 && zeroWhole) {  // 0.5 -> .5, -0.5 -> -.5
        dropZero = true;
        --n;
    }
    if (n > w) return stars(dst, w);
    layDigits(dst + w, d, negative, q, dropZero);
}

// Fw.d of a float of the usual magnitudes (zero, 2^-27 to 2^23; at most nine decimals): its
// exact value times 10^d rounded to a whole number, ties to even; false for any other value.
[[gnu::always_inline]] inline bool fastFloat(char* dst, int w, int d, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x7fffffffu) == 0 && d <= 9) {  // 0 or -0
        layFixed(dst, w, d, (bits >> 31) != 0, 0);
        return true;
    }
    int be = static_cast<int>((bits >> 23) & 0xff);
    if (be >= 100 && be < 150 && d <= 9) {  // 2^-27 to 2^23, the flows and volumes of a report
        const std::uint64_t n = ((bits & 0x7fffffu) | 0x800000u) * kPow10[d];  // below 2^54
        const int s = 150 - be;
        std::uint64_t q = n >> s;
        q += ((n & ((std::uint64_t{1} << s) - 1)) + (q & 1)) > (std::uint64_t{1} << (s - 1)) ? 1 : 0;
        layFixed(dst, w, d, (bits >> 31) != 0, q);
        return true;
    }
    return false;
}

// Iw of any whole number; asterisks when it does not fit.
[[gnu::always_inline]] inline void blankI(char* dst, int w, std::int64_t value) {
    bool negative = value < 0;
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    int n = digitCount(v) + (negative ? 1 : 0);
    if (n > w) return stars(dst, w);
    char* p = wholeDigits(dst + w, v);
    if (negative) *--p = '-';
}

// Fw.d of any value (the general path where the inline one does not serve).
void blankFloat(char* dst, int w, int d, float value);
void blankDouble(char* dst, int w, int d, double value);

[[gnu::always_inline]] inline void blankF(char* dst, int w, int d, float value) {
    if (!fastFloat(dst, w, d, value)) blankFloat(dst, w, d, value);
}
inline void blankF(char* dst, int w, int d, double value) { blankDouble(dst, w, d, value); }

// The fields of a width and decimals fixed in the code (the writers made for a layout): whether
// a number fits is one comparison, its digits are laid out from the last one without being
// counted first, a zero is its text; a number that does not fit, a float that needs its leading
// zero dropped and the fields too wide for the fast paths go to blankI and blankF above.

// Iw on blanks.
template <int W>
[[gnu::always_inline]] inline void fixedI(char* dst, std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if constexpr (W < 20) {
        if (v < kPow10[W - (negative ? 1 : 0)]) {  // its digits and its minus fit
            char* p = wholeDigits(dst + W, v);
            if (negative) *--p = '-';
            return;
        }
    }
    blankI(dst, W, value);
}

// "0." and D zeros: 0 in Fw.D.
template <int D>
inline constexpr auto kZero = [] {
    std::array<char, D + 2> text{};
    text.fill('0');
    text[1] = '.';
    return text;
}();

// Fw.d of a float on blanks.
template <int W, int D>
[[gnu::always_inline]] inline void fixedF(char* dst, float value) {
    static_assert(FLT_EVAL_METHOD == 0, "double arithmetic in double precision");
    if constexpr (D <= 9 && W < 20) {
        const bool negative = std::signbit(value);
        const int room = W - 1 - (negative ? 1 : 0);  // the columns beside the point and the minus
        if (room > D) {  // a zero before the point fits
            if (value == 0) {  // 0, and -0 with its minus
                std::memcpy(dst + (W - D - 2), kZero<D>.data(), kZero<D>.size());
                if (negative) dst[W - D - 3] = '-';
                return;
            }
            // |value| * 10^D is exact in a double (24 bits of the float, at most 21 of 5^D); below
            // 2^52, adding and taking away 2^52 rounds it to a whole number, ties to even (the default
            // rounding, the only one the programs use).
            const double x = std::fabs(static_cast<double>(value)) * static_cast<double>(kPow10[D]);
            if (x < 0x1p52) {  // also false for infinity and NaN
                const std::uint64_t q = static_cast<std::uint64_t>((x + 0x1p52) - 0x1p52);
                if (q < kPow10[room]) {  // its digits fit
                    layDigits(dst + W, D, negative, q, false);
                    return;
                }
            }
        }
    }
    blankF(dst, W, D, value);
}

}  // namespace records::digits
