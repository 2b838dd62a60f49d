// The digits of the record writer's numbers, laid out into columns that hold blanks already:
// the common magnitudes inline (so that a field of known width and decimals is laid out by
// code made for it), anything else by the general path of Write.cpp. For records/ only.
#pragma once

#include <bit>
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
    if (v <= 0xffffffffu) {  // the usual magnitudes, in 32-bit arithmetic
        std::uint32_t x = static_cast<std::uint32_t>(v);
        while (x >= 100) {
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
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * v, 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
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
    char* p = dst + w;
    // The decimals two at a time, in 32-bit arithmetic for the usual magnitudes.
    auto decimals = [&](auto& x) {
        int k = d;
        for (; k >= 2; k -= 2) {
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

}  // namespace records::digits
