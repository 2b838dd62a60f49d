// The fixed-column fields and records of records/ against the GNU Fortran runtime.
//
// Builds a table of field cases (Fw.d output of reals and doubles over many magnitudes, ties,
// negatives that round to zero, negative zero, overflow and non-finite values; Iw and Aw
// output; Fw.d and Iw input with blanks, signs, implied decimals and exponents), writes a
// Fortran program that lays out the same cases and a set of whole records (trailing nX, values
// running out mid-layout, values outlasting the layout, prompts) and reads a set of whole
// records (skipped columns holding junk, short lines, an unreadable field), compiles and runs
// it, and compares its output with what records/ gives, byte for byte.
//
// The input forms that this system refuses on purpose although the Fortran runtime takes them
// (a lone sign or point, an exponent without digits before it or without its letter, Q
// exponents, INF and NAN) are left out of the comparison and checked here to be unreadable.
//
// Usage: records_conformance WORKDIR. Exit 0 when all cases agree, 1 on a mismatch, 77 (a
// skipped test) when gfortran is not installed.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace {

constexpr int kSkipped = 77;

// One field case: the line of the case table read by the Fortran program, the line that
// records/ gives for it, and the group it counts in.
struct FieldCase {
    std::string table;
    std::string expected;
    std::string group;
};

std::string printf_(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
std::uint64_t bitsOf(double f) {
    std::uint64_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
float floatOf(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
double doubleOf(std::uint64_t b) {
    double f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

std::string withoutNewline(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

std::string layoutF(int w, int d) { return "F" + std::to_string(w) + "." + std::to_string(d); }

class Cases {
public:
    std::vector<FieldCase> compared;
    // Forms unreadable on purpose: (layout, text) that must raise ReadError here.
    std::vector<std::pair<std::string, std::string>> refused;

    std::mt19937_64 rng{20261231};
    std::uint64_t below(std::uint64_t n) { return rng() % n; }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }

    void outputF(int w, int d, double value, bool asFloat, const char* group) {
        const std::string layout = layoutF(w, d);
        const records::Layout l(layout);
        if (asFloat) {
            float f = static_cast<float>(value);
            compared.push_back({printf_("FR%3d%3d %08" PRIX32, w, d, bitsOf(f)),
                                withoutNewline(records::format(l, f)), std::string("F output real ") + group});
        } else {
            compared.push_back({printf_("FD%3d%3d %016" PRIX64, w, d, bitsOf(value)),
                                withoutNewline(records::format(l, value)), std::string("F output double ") + group});
        }
    }

    void outputFBits(int w, int d, std::uint64_t bits, bool asFloat, const char* group) {
        const records::Layout l(layoutF(w, d));
        if (asFloat) {
            float f = floatOf(static_cast<std::uint32_t>(bits));
            compared.push_back({printf_("FR%3d%3d %08" PRIX32, w, d, static_cast<std::uint32_t>(bits)),
                                withoutNewline(records::format(l, f)), std::string("F output real ") + group});
        } else {
            compared.push_back({printf_("FD%3d%3d %016" PRIX64, w, d, bits),
                                withoutNewline(records::format(l, doubleOf(bits))),
                                std::string("F output double ") + group});
        }
    }

    // Fw.d output for every w 1..20 and d 0..9 below w, real and double.
    void fOutput() {
        for (int asFloat = 0; asFloat < 2; ++asFloat)
            for (int w = 1; w <= 20; ++w)
                for (int d = 0; d < w && d <= 9; ++d) fOutputOf(w, d, asFloat != 0);
    }

    void fOutputOf(int w, int d, bool asFloat) {
        const double sign[] = {1.0, -1.0};
        // Many magnitudes, around and beyond what the field holds.
        for (int k = 0; k < 90; ++k) {
            int e = static_cast<int>(below(static_cast<std::uint64_t>(w + d + 8))) - d - 4;
            double mant = 1.0 + static_cast<double>(below(1000000000)) / 1e9 * 9.0;
            outputF(w, d, sign[k % 2] * mant * std::pow(10.0, e), asFloat, "magnitudes");
        }
        // Short decimals, which are rarely exact in binary: the rounding of the exact value.
        for (int k = 0; k < 30; ++k) {
            int digits = 1 + static_cast<int>(below(6));
            double v = static_cast<double>(below(static_cast<std::uint64_t>(std::pow(10.0, digits)))) /
                       std::pow(10.0, static_cast<double>(below(static_cast<std::uint64_t>(d + 3))));
            outputF(w, d, sign[k % 2] * v, asFloat, "short decimals");
        }
        // Exact ties at d decimals: odd / 2^(d+1) (x.5 at d = 0, x.25 at d = 1, x.125 at d = 2).
        for (int k = 0; k < 30; ++k) {
            int intDigits = static_cast<int>(below(static_cast<std::uint64_t>(std::max(1, w - d))));
            double scale = std::ldexp(1.0, d + 1);
            double whole = std::floor(static_cast<double>(below(static_cast<std::uint64_t>(std::pow(10.0, intDigits)) + 1)));
            double v = (whole * scale + static_cast<double>(2 * below(static_cast<std::uint64_t>(scale / 2)) + 1)) / scale;
            if (asFloat && static_cast<double>(static_cast<float>(v)) != v) v = std::ldexp(1.0, -(d + 1)) * 3.0;
            outputF(w, d, sign[k % 2] * v, asFloat, "ties");
        }
        for (double t : {0.5, 1.5, 2.5, 3.5, 0.25, 0.75, 2.25, 2.75, 0.125, 0.375, 0.625, 0.875, 1.0625,
                         2.675, 1.005, 0.045})
            for (double s : sign) outputF(w, d, s * t, asFloat, "ties");
        // Negatives that round to zero, zero and negative zero.
        const double half = 0.5 * std::pow(10.0, -d);
        for (double f : {0.9, 0.5, 0.1, 1e-3, 1e-9, 1e-30})
            outputF(w, d, -half * f, asFloat, "negative to zero");
        if (d <= 3) outputF(w, d, -half, asFloat, "negative to zero");  // an exact tie for d = 0
        outputF(w, d, 0.0, asFloat, "zero");
        outputF(w, d, -0.0, asFloat, "zero");
        // Just below a power of ten: the carry adds a digit.
        for (int k = 0; k < 10; ++k) {
            int e = static_cast<int>(below(static_cast<std::uint64_t>(w - d + 1)));
            double v = std::pow(10.0, e) - std::pow(10.0, -d - 1) * static_cast<double>(1 + below(9));
            outputF(w, d, sign[k % 2] * v, asFloat, "carries");
        }
        // Too wide for the field, also only by the leading zero or the sign.
        for (int k = 0; k < 8; ++k) {
            double v = std::pow(10.0, w - d - 1 + static_cast<int>(below(3))) * (1.0 + static_cast<double>(below(9)));
            outputF(w, d, sign[k % 2] * v, asFloat, "overflow");
        }
        for (double v : {0.5, 0.05, 5.0}) outputF(w, d, -v, asFloat, "overflow");
        // Extremes and random bit patterns (finite and not).
        if (asFloat) {
            for (float f : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), 16777216.f, 16777217.f, 3.4e38f})
                for (double s : sign) outputF(w, d, s * static_cast<double>(f), true, "extremes");
            for (int k = 0; k < 6; ++k) outputFBits(w, d, rng() & 0xffffffffu, true, "bit patterns");
        } else {
            for (double f : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(), 9007199254740993.0, 1e300})
                for (double s : sign) outputF(w, d, s * f, false, "extremes");
            for (int k = 0; k < 6; ++k) outputFBits(w, d, rng(), false, "bit patterns");
        }
        // Not finite: NaN (also with the sign bit), Infinity, -Infinity.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (double v : {nan, -nan, inf, -inf}) outputF(w, d, v, asFloat, "not finite");
    }

    void iOutput() {
        for (int w = 1; w <= 20; ++w) {
            const records::Layout l("I" + std::to_string(w));
            auto one = [&](std::int32_t v, const char* group) {
                compared.push_back({printf_("IO%3d %08" PRIX32, w, static_cast<std::uint32_t>(v)),
                                    withoutNewline(records::format(l, v)), std::string("I output ") + group});
            };
            for (int k = 0; k < 500; ++k) {
                int digits = 1 + static_cast<int>(below(10));
                std::int64_t v = static_cast<std::int64_t>(below(static_cast<std::uint64_t>(std::pow(10.0, digits))));
                if (v > std::numeric_limits<std::int32_t>::max()) v /= 10;
                one(static_cast<std::int32_t>(k % 2 ? -v : v), "values");
            }
            for (std::int64_t p = 1; p <= 1000000000; p *= 10)
                for (std::int64_t v : {p, p - 1, -p, -(p - 1)}) one(static_cast<std::int32_t>(v), "widths");
            one(std::numeric_limits<std::int32_t>::max(), "extremes");
            one(std::numeric_limits<std::int32_t>::min(), "extremes");
        }
    }

    void aOutput() {
        for (int w = 1; w <= 20; ++w) {
            const records::Layout l("A" + std::to_string(w));
            for (int k = 0; k < 200; ++k) {
                int n = static_cast<int>(below(26));
                std::string text;
                for (int c = 0; c < n; ++c) text.push_back(static_cast<char>(' ' + below(95)));
                if (k % 10 == 0 && n > 0) text.back() = ' ';  // trailing blanks are written
                compared.push_back({printf_("AO%3d%3d ", w, n) + text, withoutNewline(records::format(l, text)),
                                    n < w ? "A output shorter" : n == w ? "A output exact" : "A output longer"});
            }
        }
    }

    // Blanks sprinkled inside a text (blanks anywhere in a numeric field are ignored).
    std::string sprinkle(const std::string& s, int percent) {
        std::string out;
        for (char c : s) {
            if (chance(percent)) out.append(1 + below(2), ' ');
            out.push_back(c);
        }
        return out;
    }
    std::string digits(int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s.push_back(static_cast<char>('0' + below(10)));
        return s;
    }
    // The text placed in a field of w columns: right-justified, left-justified or anywhere.
    std::string place(const std::string& body, int w) {
        int room = w - static_cast<int>(body.size());
        int before = 0;
        switch (below(3)) {
            case 0: before = room; break;
            case 1: before = 0; break;
            default: before = static_cast<int>(below(static_cast<std::uint64_t>(room + 1)));
        }
        return std::string(static_cast<std::size_t>(before), ' ') + body +
               std::string(static_cast<std::size_t>(room - before), ' ');
    }

    // A decimal number as an operator might type it: sign, digits, point, exponent.
    std::string decimalText(int w) {
        std::string s;
        if (chance(30)) s.push_back(chance(50) ? '-' : '+');
        int n = 1 + static_cast<int>(below(static_cast<std::uint64_t>(std::min(w, 12))));
        std::string ds = digits(n);
        if (chance(60)) ds.insert(below(static_cast<std::uint64_t>(n + 1)), ".");
        s += ds;
        if (chance(25)) {
            s.push_back("EeDd"[below(4)]);
            if (chance(60)) s.push_back(chance(50) ? '-' : '+');
            s += digits(1 + static_cast<int>(below(2)));
        }
        return chance(30) ? sprinkle(s, 15) : s;
    }

    // A text the Fortran runtime and records/ both refuse.
    std::string badDecimalText() {
        static const char* const forms[] = {"1.2.3", "1E", "1.5E+", "1E2.5", "1E2E3", "12X5", "1O0.0",
                                            "1,5", "*", "1/2", "0x1A", "1E+-2", "5.E", "T", "$5"};
        return forms[below(sizeof forms / sizeof forms[0])];
    }

    void inputRecord(const char* kind, int w, int d, const std::string& field, const char* group) {
        const std::string layout = kind[1] == 'I' ? "I" + std::to_string(w) : layoutF(w, d);
        std::string result;
        try {
            records::Record r = records::Record::read(records::Layout(layout), field);
            if (kind[1] == 'I')
                result = std::to_string(r.i(0));
            else if (kind[1] == 'R')
                result = printf_("%08" PRIX32, bitsOf(r.f(0)));
            else
                result = printf_("%016" PRIX64, bitsOf(r.d(0)));
        } catch (const records::ReadError&) {
            result = "ERR";
        }
        compared.push_back({printf_("%s%3d%3d  ", kind, w, d) + field, result,
                            std::string(kind[1] == 'I' ? "I input " : kind[1] == 'R' ? "F input real " : "F input double ") + group});
    }

    void fInput() {
        for (const char* kind : {"RR", "RD"})
            for (int w = 1; w <= 20; ++w)
                for (int d = 0; d < w && d <= 9; ++d) {
                    for (int k = 0; k < 64; ++k) {
                        std::string t = decimalText(w);
                        if (static_cast<int>(t.size()) > w) continue;
                        inputRecord(kind, w, d, place(t, w), "numbers");
                    }
                    inputRecord(kind, w, d, std::string(static_cast<std::size_t>(w), ' '), "all blank");
                    for (int k = 0; k < 4; ++k) {
                        std::string t = badDecimalText();
                        if (static_cast<int>(t.size()) <= w) inputRecord(kind, w, d, place(t, w), "unreadable");
                    }
                }
        // Decimal texts of many digits close to the midpoint between two reals: converted
        // straight to a real they round one way, through a double they may round the other.
        for (int k = 0; k < 3000; ++k) {
            const float f = std::ldexp(1.0f + static_cast<float>(below(1u << 23)) / 8388608.0f,
                                       static_cast<int>(below(30)) - 10);
            const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.f * f))) / 2.0;
            const bool negative = k % 4 == 3;
            const int intLen = static_cast<int>(printf_("%.0f", std::floor(mid)).size());
            const int prec = 19 - intLen - (negative ? 1 : 0);
            if (prec < 1) continue;
            const std::string t = printf_("%.*f", prec, negative ? -mid : mid);
            if (t.size() > 20) continue;
            inputRecord("RR", 20, 0, place(t, 20), "near midpoints");
            inputRecord("RD", 20, 0, place(t, 20), "near midpoints");
        }
    }

    void iInput() {
        for (int w = 1; w <= 20; ++w) {
            for (int k = 0; k < 300; ++k) {
                std::string s;
                if (chance(30)) s.push_back(chance(50) ? '-' : '+');
                s += digits(1 + static_cast<int>(below(static_cast<std::uint64_t>(std::min(w, 11)))));
                if (chance(30)) s = sprinkle(s, 20);
                if (static_cast<int>(s.size()) > w) continue;
                inputRecord("RI", w, 0, place(s, w), "numbers");
            }
            inputRecord("RI", w, 0, std::string(static_cast<std::size_t>(w), ' '), "all blank");
            for (const char* bad : {"1.0", "1E2", "12X", "1-2", "+-1", "--5", "1,2", "3.", "+", "-"})
                if (static_cast<int>(std::strlen(bad)) <= w) inputRecord("RI", w, 0, place(bad, w), "unreadable");
            for (const char* big : {"2147483647", "-2147483648", "2147483648", "-2147483649", "99999999999"})
                if (static_cast<int>(std::strlen(big)) <= w) inputRecord("RI", w, 0, place(big, w), "limits");
        }
    }

    // The forms refused on purpose, each in a few fields.
    void refusedForms() {
        static const char* const forms[] = {"+",     "-",     ".",     "-.",    "+.",   " - ",  "E5",   ".E5",
                                            "-E5",   "+-1",   "--1",   "1.5+3", "15-2", "1.5-3", "1.5Q3", "1q2",
                                            "1Q-2",  "INF",   "Inf",   "-INF",  "+inf", "NaN",  "nan",  "INFINITY",
                                            "NAN()", "- 1.E", "d3",    "-+1"};
        for (const char* f : forms)
            for (int w : {8, 12, 20})
                for (int d : {0, 2})
                    refused.emplace_back(layoutF(w, d), place(f, w));
    }
};

// Whole records: a layout, its values here, and the same values as Fortran output items.
struct RecordCase {
    std::string layout;
    std::vector<records::Value> values;
    std::string fortranItems;
};

std::vector<RecordCase> recordCases() {
    using V = std::vector<records::Value>;
    return {
        {"I2,3X", V{5}, "5"},
        {"I2,3X,I2", V{5}, "5"},
        {"I2,3X,'A',I2", V{5}, "5"},
        {"I2,3X,I2, 2X", V{5, 6}, "5, 6"},
        {"I2,/,I2", V{5}, "5"},
        {"I2,2X,/,I2", V{5, 6}, "5, 6"},
        {"'X=',I3,' Y=',I3", V{5}, "5"},
        {"'X=',I3,' Y=',I3,' Z'", V{5, 6}, "5, 6"},
        {"I2,3(I2,1X)", V{1, 2, 3, 4, 5, 6, 7, 8}, "1,2,3,4,5,6,7,8"},
        {"3I2", V{1, 2, 3, 4}, "1,2,3,4"},
        {"'TOTAL',2X,2F8.1,5X", V{1.5f, -2.25f}, "1.5, -2.25"},
        {"'TOTAL',2X,2F8.1,5X", V{1.5f}, "1.5"},
        {"I8, 'D', I7, 5F10.1", V{13185000, 2012075, 114.4f, 0.f, -3.25f}, "13185000, 2012075, 114.4, 0.0, -3.25"},
        {"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11",
         V{1, "REACH 1 ABOVE GAUGE", "*", "JUN", 3, 114.f, 115.f, 14.f, 0.f, 101.f, -0.3f, 100.f, 0.f, 114.4f, 19100704},
         "1, 'REAC','H 1 ','ABOV','E GA','UGE ','    ', '*', 'JUN', 3, 114.0, 115.0, 14.0, 0.0, 101.0, -0.3, "
         "100.0, 0.0, 114.4, 19100704"},
        {"1X, I7, 2X, 5A4, I9, 7F12.1", V{42, "CANAL", 7}, "42, 'CANA','L   ','    ','    ','    ', 7"},
        {"/, /, 5X, 'HEADING', /", V{}, ""},
        {"'1', /, 27X, 'VER ', A4, ')  - ', A3, I3, ',', I5, 16X, A9",
         V{"1.9PC", "JUN", 3, 2012, "20121231 "}, "'1.9PC', 'JUN', 3, 2012, '20121231 '"},
        {"3(1X, I3, 1X, 4A4, 2I5, I6, I7)", V{1, "A", 2, 3, 4, 5, 6, "B", 7, 8, 9, 10},
         "1, 'A   ','    ','    ','    ', 2, 3, 4, 5, 6, 'B   ','    ','    ','    ', 7, 8, 9, 10"},
        {"' PROMPT? Y/N ',$", V{}, ""},
        {"'NEXT LINE'", V{}, ""},
        {"1X,'FILL FOR  ',A18,' = ',$", V{"QUARRYGAP"}, "'QUARRYGAP'"},
        {"I2,/,'NEXT',I2", V{5}, "5"},
        {"I2, ' END'", V{5}, "5"},
        {"I5", V{}, ""},
        {"I2, 2(I3), I4", V{1, 2, 3, 4, 5, 6, 7, 8, 9}, "1, 2, 3, 4, 5, 6, 7, 8, 9"},
        {"I2, 2(I3, 2X), 4X", V{1, 2, 3, 4, 5}, "1, 2, 3, 4, 5"},
        {"2(A3, 1X), 3X", V{"AB", "CDEF"}, "'AB', 'CDEF'"},
        {R"("1 FLOW STATION NUMBER",I10,"WRONG DATE FOR DAY",I10)", V{13185000, 2012075}, "13185000, 2012075"},
        {R"("IT'S",1X,'"A"')", V{}, ""},
        {"F10.1", V{3.7}, "3.7d0"},
        {"21X,F9.1", V{-0.04f}, "-0.04"},
    };
}

// Random layouts of fields, skips, literal text, slashes and groups, with a random number of
// values of the kinds their fields take (running out mid-layout or outlasting it). Texts are
// kept in `texts`, which the values point into.
std::vector<RecordCase> randomRecords(std::mt19937_64& rng, std::deque<std::string>& texts, int count) {
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    auto item = [&](auto& self, bool top) -> std::string {
        switch (below(top ? 8 : 7)) {
            case 0:
            case 1: return (below(3) == 0 ? std::to_string(1 + below(3)) : "") + "I" + std::to_string(1 + below(8));
            case 2:
            case 3: {
                int w = 1 + below(10);
                return (below(3) == 0 ? std::to_string(1 + below(3)) : "") + "F" + std::to_string(w) + "." +
                       std::to_string(below(std::min(w, 5)));
            }
            case 4: return "A" + std::to_string(1 + below(6));
            case 5: return std::to_string(1 + below(4)) + "X";
            case 6: {
                if (below(4) == 0) return "/";
                std::string lit = "'";
                for (int k = 0, n = 1 + below(4); k < n; ++k) lit.push_back("AB =-*."[below(7)]);
                return lit + "'";
            }
            default: {
                std::string g = std::to_string(1 + below(3)) + "(";
                for (int k = 0, n = 1 + below(3); k < n; ++k) g += (k ? ", " : "") + self(self, false);
                return g + ")";
            }
        }
    };
    std::vector<RecordCase> out;
    while (static_cast<int>(out.size()) < count) {
        RecordCase c;
        for (int k = 0, n = 1 + below(6); k < n; ++k) c.layout += (k ? ", " : "") + item(item, true);
        const records::Layout l(c.layout);
        // The kinds of the fields in the order they take values, with one reversion or two.
        std::vector<records::Edit> kinds;
        bool restartHasField = false;
        for (int i = 0; i < l.size(); ++i)
            if (records::Layout::isField(l[i].edit)) {
                kinds.insert(kinds.end(), static_cast<std::size_t>(l[i].repeat), l[i].edit);
                if (i >= l.restart()) restartHasField = true;
            }
        if (restartHasField)
            for (int pass = 0; pass < 2; ++pass)
                for (int i = l.restart(); i < l.size(); ++i)
                    if (records::Layout::isField(l[i].edit))
                        kinds.insert(kinds.end(), static_cast<std::size_t>(l[i].repeat), l[i].edit);
        const std::size_t n = kinds.empty() ? 0 : static_cast<std::size_t>(below(static_cast<int>(kinds.size()) + 1));
        for (std::size_t k = 0; k < n; ++k) {
            if (k) c.fortranItems += ", ";
            if (kinds[k] == records::Edit::I) {
                int v = below(200000) - 100000;
                c.values.emplace_back(v);
                c.fortranItems += std::to_string(v);
            } else if (kinds[k] == records::Edit::F) {
                const int range = below(2) ? 80000 : 800;
                double v = static_cast<double>(below(2 * range + 1) - range) / 8.0;  // exact in binary and in 3 decimals
                bool single = below(2) == 0;
                if (single)
                    c.values.emplace_back(static_cast<float>(v));
                else
                    c.values.emplace_back(v);
                c.fortranItems += printf_("%.3f", v) + (single ? "" : "d0");
            } else {
                std::string& t = texts.emplace_back();
                for (int j = 0, m = below(9); j < m; ++j) t.push_back("ABCXYZ 19"[below(9)]);
                c.values.emplace_back(std::string_view(t));
                c.fortranItems += "'" + t + "'";
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Whole records read: a layout of fields and skips, a line (skipped columns hold junk, the line
// may end early or run on), the Fortran input items, and what records/ reads, one value a line.
struct ReadCase {
    std::string layout;
    std::string line;
    std::string fortranItems;
    std::vector<std::string> fortranOut;  // output statements, one value each
    std::vector<std::string> expected;    // "ERR" or the values
};

std::vector<ReadCase> randomReads(Cases& cases, int count) {
    auto below = [&](int n) { return static_cast<int>(cases.below(static_cast<std::uint64_t>(n))); };
    std::vector<ReadCase> out;
    while (static_cast<int>(out.size()) < count) {
        ReadCase c;
        std::vector<std::size_t> cuts{0};  // columns where the line may end early
        int ni = 0, nr = 0, nd = 0, na = 0;
        std::vector<char> kinds;  // I, R (real), D (double), A
        std::vector<int> widths;
        for (int k = 0, n = 1 + below(6); k < n; ++k) {
            if (k) c.layout += ", ";
            const int choice = below(4);
            if (choice == 3) {  // skipped columns: never converted, whatever they hold
                int x = 1 + below(5);
                c.layout += std::to_string(x) + "X";
                for (int j = 0; j < x; ++j) c.line.push_back("Z#!*.-+ "[below(8)]);
                cuts.push_back(c.line.size() - static_cast<std::size_t>(below(x + 1)));
                continue;
            }
            const int repeat = choice == 2 ? 1 : 1 + below(3);
            const int w = choice == 0 ? 1 + below(10) : choice == 1 ? 2 + below(11) : 1 + below(8);
            const int d = choice == 1 ? below(std::min(w, 5)) : 0;
            c.layout += (repeat > 1 ? std::to_string(repeat) : "") +
                        (choice == 0 ? "I" + std::to_string(w) : choice == 1 ? layoutF(w, d) : "A" + std::to_string(w));
            for (int r = 0; r < repeat; ++r) {
                std::string text;
                if (choice == 2) {
                    for (int j = 0; j < w; ++j) text.push_back("ABC 12.-"[below(8)]);
                } else if (below(40) == 0) {  // an unreadable field anywhere makes the record unreadable
                    std::string bad = choice == 1 ? cases.badDecimalText() : "1X";
                    text = static_cast<int>(bad.size()) <= w ? cases.place(bad, w) : std::string(static_cast<std::size_t>(w), '?');
                } else if (below(10) > 0) {
                    std::string body = choice == 1 ? cases.decimalText(w) : (below(3) ? "" : "-") + cases.digits(1 + below(std::min(w, 9)));
                    if (static_cast<int>(body.size()) > w) body = cases.digits(w);
                    text = cases.place(body, w);
                } else {
                    text = std::string(static_cast<std::size_t>(w), ' ');
                }
                if (!c.fortranItems.empty()) c.fortranItems += ", ";
                const char kind = choice == 0 ? 'I' : choice == 2 ? 'A' : below(2) ? 'R' : 'D';
                std::string target = kind == 'I'   ? "ivals(" + std::to_string(++ni) + ")"
                                     : kind == 'R' ? "rvals(" + std::to_string(++nr) + ")"
                                     : kind == 'D' ? "dvals(" + std::to_string(++nd) + ")"
                                                   : "avals(" + std::to_string(++na) + ")";
                c.fortranItems += target;
                c.fortranOut.push_back(kind == 'I'   ? "write(14, '(I0)') " + target
                                       : kind == 'R' ? "write(14, '(Z8.8)') transfer(" + target + ", b4)"
                                       : kind == 'D' ? "write(14, '(Z16.16)') transfer(" + target + ", b8)"
                                                     : "write(14, '(A)') " + target + "(1:" + std::to_string(w) + ")");
                kinds.push_back(kind);
                widths.push_back(w);
                c.line += text;
                cuts.push_back(c.line.size());
            }
        }
        if (below(3) == 0) c.line.resize(cuts[static_cast<std::size_t>(below(static_cast<int>(cuts.size())))]);
        else if (below(4) == 0) c.line += "JUNK 1.5 BEYOND";  // columns beyond the layout are not read
        try {
            const records::Record r = records::Record::read(records::Layout(c.layout), c.line);
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                const int f = static_cast<int>(k);
                c.expected.push_back(kinds[k] == 'I'   ? std::to_string(r.i(f))
                                     : kinds[k] == 'R' ? printf_("%08" PRIX32, bitsOf(r.f(f)))
                                     : kinds[k] == 'D' ? printf_("%016" PRIX64, bitsOf(r.d(f)))
                                                       : std::string(r.a(f)));
            }
        } catch (const records::ReadError&) {
            c.expected = {"ERR"};
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Doubles the quotes of a text that goes into a Fortran character constant.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out + "'";
}

// Free-form source lines are kept short by continuing them (also inside a character constant).
void statement(std::ostream& out, const std::string& s) {
    const std::size_t chunk = 90;
    for (std::size_t at = 0; at < s.size(); at += chunk) {
        if (at > 0) out << "&";
        out << s.substr(at, chunk);
        if (at + chunk < s.size()) out << "&";
        out << "\n";
    }
}

void writeProgram(const std::string& path, const std::vector<RecordCase>& records,
                  const std::vector<ReadCase>& reads) {
    std::ofstream f(path);
    f << R"(program conformance
  implicit none
  character(len=200) :: line, field
  character(len=40) :: out
  character(len=24) :: fmt
  integer :: w, d, n, ios, b4, iv
  integer(8) :: b8
  real :: r
  double precision :: x
  integer :: ivals(40)
  real :: rvals(40)
  double precision :: dvals(40)
  character(len=20) :: avals(40)
  open(10, file='cases.txt', status='old', action='read')
  open(11, file='fields.txt', status='replace', action='write')
  do
    read(10, '(A)', iostat=ios) line
    if (ios /= 0) exit
    select case (line(1:2))
    case ('FR')
      read(line, '(2X,I3,I3,1X,Z8)') w, d, b4
      write(fmt, '(A,I0,A,I0,A)') '(F', w, '.', d, ')'
      write(out, fmt) transfer(b4, r)
      write(11, '(A)') out(1:w)
    case ('FD')
      read(line, '(2X,I3,I3,1X,Z16)') w, d, b8
      write(fmt, '(A,I0,A,I0,A)') '(F', w, '.', d, ')'
      write(out, fmt) transfer(b8, x)
      write(11, '(A)') out(1:w)
    case ('IO')
      read(line, '(2X,I3,1X,Z8)') w, b4
      write(fmt, '(A,I0,A)') '(I', w, ')'
      write(out, fmt) b4
      write(11, '(A)') out(1:w)
    case ('AO')
      read(line, '(2X,I3,I3)') w, n
      write(fmt, '(A,I0,A)') '(A', w, ')'
      write(out, fmt) line(10:9+n)
      write(11, '(A)') out(1:w)
    case ('RR', 'RD', 'RI')
      read(line, '(2X,I3,I3)') w, d
      field = line(11:10+w)
      if (line(2:2) == 'I') then
        write(fmt, '(A,I0,A)') '(I', w, ')'
        read(field(1:w), fmt, iostat=ios) iv
        if (ios == 0) write(11, '(I0)') iv
      else
        write(fmt, '(A,I0,A,I0,A)') '(F', w, '.', d, ')'
        if (line(2:2) == 'R') then
          read(field(1:w), fmt, iostat=ios) r
          if (ios == 0) write(11, '(Z8.8)') transfer(r, b4)
        else
          read(field(1:w), fmt, iostat=ios) x
          if (ios == 0) write(11, '(Z16.16)') transfer(x, b8)
        end if
      end if
      if (ios /= 0) write(11, '(A)') 'ERR'
    end select
  end do
  close(11)
  open(12, file='records.txt', status='replace', action='write')
)";
    for (const RecordCase& c : records) {
        statement(f, "  write(12, " + quoted("(" + c.layout + ")") + ")" + (c.fortranItems.empty() ? "" : " ") +
                         c.fortranItems);
    }
    f << "  close(12)\n"
         "  open(13, file='reads.txt', status='old', action='read')\n"
         "  open(14, file='values.txt', status='replace', action='write')\n";
    for (const ReadCase& c : reads) {
        f << "  write(14, '(A)') '#'\n";
        statement(f, "  read(13, " + quoted("(" + c.layout + ")") + ", iostat=ios) " + c.fortranItems);
        f << "  if (ios /= 0) then\n    write(14, '(A)') 'ERR'\n  else\n";
        for (const std::string& w : c.fortranOut) statement(f, "    " + w);
        f << "  end if\n";
    }
    f << "  close(14)\nend program conformance\n";
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: records_conformance WORKDIR\n";
        return 2;
    }
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) {
        std::cout << "gfortran is not installed: the comparison is skipped\n";
        return kSkipped;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    Cases cases;
    cases.fOutput();
    cases.iOutput();
    cases.aOutput();
    cases.fInput();
    cases.iInput();
    cases.refusedForms();
    std::vector<RecordCase> records = recordCases();
    std::deque<std::string> texts;
    for (RecordCase& c : randomRecords(cases.rng, texts, 400)) records.push_back(std::move(c));

    {
        std::ofstream table(dir / "cases.txt");
        for (const FieldCase& c : cases.compared) table << c.table << '\n';
    }
    const std::vector<ReadCase> reads = randomReads(cases, 600);
    {
        std::ofstream lines(dir / "reads.txt");
        for (const ReadCase& c : reads) lines << c.line << '\n';
    }
    writeProgram((dir / "conformance.f90").string(), records, reads);
    const std::string d = dir.string();
    const std::string build =
        "cd '" + d + "' && gfortran -O0 -o conformance conformance.f90 >build.log 2>&1 && ./conformance >>build.log 2>&1";
    if (std::system(build.c_str()) != 0) {
        std::cerr << "the Fortran program did not build or run; see " << d << "/build.log:\n";
        std::system(("head -c 3000 '" + d + "/build.log' >&2").c_str());
        return 1;
    }

    int mismatches = 0, asterisks = 0;
    std::map<std::string, std::pair<int, int>> groups;  // cases, mismatches
    const std::vector<std::string> got = readLines((dir / "fields.txt").string());
    if (got.size() != cases.compared.size()) {
        std::cerr << "fields.txt has " << got.size() << " lines for " << cases.compared.size() << " cases\n";
        return 1;
    }
    for (std::size_t k = 0; k < got.size(); ++k) {
        const FieldCase& c = cases.compared[k];
        auto& g = groups[c.group];
        ++g.first;
        const bool numberOut = c.table[0] == 'F' || c.table[0] == 'I';
        if (numberOut && c.expected.find_first_not_of('*') == std::string::npos) ++asterisks;
        if (got[k] != c.expected) {
            ++g.second;
            if (++mismatches <= 40)
                std::cout << "MISMATCH " << c.group << ": case \"" << c.table << "\": gfortran \"" << got[k]
                          << "\", records \"" << c.expected << "\"\n";
        }
    }

    std::string expectedRecords;
    for (const RecordCase& c : records) expectedRecords += records::format(records::Layout(c.layout), c.values);
    const std::string gotRecords = readFile((dir / "records.txt").string());
    // The runtime ends an open last line when the file is closed; the last case is a full line.
    const bool recordsAgree = gotRecords == expectedRecords;
    if (!recordsAgree) {
        ++mismatches;
        std::cout << "MISMATCH whole records:\n--- gfortran\n" << gotRecords << "--- records\n" << expectedRecords << "---\n";
    }

    // Whole records read: the values of each case after its '#' line.
    int readMismatches = 0;
    {
        const std::vector<std::string> values = readLines((dir / "values.txt").string());
        std::size_t at = 0;
        for (const ReadCase& c : reads) {
            std::vector<std::string> gotValues;
            if (at < values.size() && values[at] == "#") ++at;
            while (at < values.size() && values[at] != "#") gotValues.push_back(values[at++]);
            if (gotValues != c.expected && ++readMismatches <= 20) {
                std::cout << "MISMATCH record read: layout \"" << c.layout << "\", line \"" << c.line << "\":";
                for (const auto& v : gotValues) std::cout << " gfortran \"" << v << "\"";
                for (const auto& v : c.expected) std::cout << " records \"" << v << "\"";
                std::cout << "\n";
            }
        }
    }
    mismatches += readMismatches;

    int refusedWrongly = 0;
    for (const auto& [layout, text] : cases.refused) {
        try {
            records::Record::read(records::Layout(layout), text);
            ++refusedWrongly;
            std::cout << "ACCEPTED " << layout << " \"" << text << "\" (must be unreadable)\n";
        } catch (const records::ReadError&) {
        }
    }
    mismatches += refusedWrongly;

    for (const auto& [name, g] : groups)
        std::cout << "  " << name << ": " << g.first << " cases, " << g.second << " mismatches\n";
    std::cout << "  whole records: " << records.size() << " records, " << (recordsAgree ? 0 : 1) << " mismatches\n";
    std::cout << "  whole records read: " << reads.size() << " records, " << readMismatches << " mismatches\n";
    std::cout << "  refused on purpose: " << cases.refused.size() << " fields, " << refusedWrongly << " accepted\n";
    std::cout << "  (" << asterisks << " numbers did not fit and were written as asterisks)\n";
    std::cout << cases.compared.size() + records.size() + reads.size() << " cases compared with gfortran, " << mismatches
              << " mismatches\n";
    return mismatches == 0 ? 0 : 1;
}
