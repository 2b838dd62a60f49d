// One numeric field read by records::Record against a plain reading of the same text: blanks
// ignored, an all-blank field 0, a sign, digits with one point (without it, d implied decimals,
// also before an exponent), an exponent E or D with its letter, converted once by strtof or
// strtod; an Iw field a whole number that fits 32 bits. Anything else must be refused. The fuzz
// input: a byte for the kind (I, F) and one for the width and decimals, then the line.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "records/Layout.h"
#include "records/Read.h"

namespace {

enum class Plain { Value, Refused, Open };  // Open: a form the plain reading leaves alone

// The field's text read plainly: its value in `text` (for strtof / strtod), or refused.
Plain plainDecimal(std::string_view field, int d, std::string& text) {
    std::string s;
    for (char c : field)
        if (c != ' ') s += c;
    if (s.empty()) {
        text = "0";
        return Plain::Value;
    }
    std::size_t p = 0;
    std::string sign;
    if (s[p] == '+' || s[p] == '-') sign = s[p++];
    std::string before, after;
    bool point = false;
    while (p < s.size() && ((s[p] >= '0' && s[p] <= '9') || (s[p] == '.' && !point))) {
        if (s[p] == '.')
            point = true;
        else
            (point ? after : before) += s[p];
        ++p;
    }
    if (before.empty() && after.empty()) return Plain::Refused;
    long exponent = 0;
    if (p < s.size()) {
        if (s[p] == 'e' || s[p] == 'd') return Plain::Open;  // lower-case exponent letters
        if (s[p] != 'E' && s[p] != 'D') return Plain::Refused;
        ++p;
        bool negative = false;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
        std::string digits;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') digits += s[p++];
        if (digits.empty()) return Plain::Open;
        if (p != s.size()) return Plain::Refused;
        if (digits.size() > 6) return Plain::Open;
        exponent = std::strtol(digits.c_str(), nullptr, 10);
        if (negative) exponent = -exponent;
    }
    if (point)
        text = sign + before + "." + after + "e" + std::to_string(exponent);
    else
        text = sign + before + "e" + std::to_string(exponent - d);
    return Plain::Value;
}

// An Iw field read plainly (nullopt: refused).
std::optional<std::int32_t> plainWhole(std::string_view field) {
    std::string s;
    for (char c : field)
        if (c != ' ') s += c;
    if (s.empty()) return 0;
    std::size_t p = 0;
    bool negative = false;
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
    if (p == s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; p < s.size(); ++p) {
        if (s[p] < '0' || s[p] > '9') return std::nullopt;
        v = v * 10 + (s[p] - '0');
        if (v > (std::int64_t{1} << 31)) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool real = data[0] & 1;
    const int w = 1 + data[1] % 24;
    const int d = (data[1] / 24) % w % 10;  // below w
    std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (line.find('\n') != std::string_view::npos) return 0;  // a file's lines hold no LF
    const std::string source = real ? "F" + std::to_string(w) + "." + std::to_string(d) : "I" + std::to_string(w);
    const records::Layout layout{std::string_view(source)};

    // A line without its LF: a CR in it, at its end too, is a character of the field.
    std::string field(line.substr(0, static_cast<std::size_t>(w)));
    field.resize(static_cast<std::size_t>(w), ' ');

    std::optional<records::Record> r;
    try {
        r = records::Record::read(layout, line, {"FUZZ", 1});
    } catch (const records::ReadError&) {
    }
    if (!real) {
        const auto want = plainWhole(field);
        if (want.has_value() != r.has_value()) __builtin_trap();
        if (want && r->i(0) != *want) __builtin_trap();
        return 0;
    }
    std::string text;
    switch (plainDecimal(field, d, text)) {
        case Plain::Open:
            return 0;
        case Plain::Refused:
            if (r) __builtin_trap();
            return 0;
        case Plain::Value: {
            if (!r) __builtin_trap();
            const float f = std::strtof(text.c_str(), nullptr);
            const double v = std::strtod(text.c_str(), nullptr);
            const float gotF = r->f(0);
            const double gotD = r->d(0);
            if (std::memcmp(&f, &gotF, sizeof f) != 0) __builtin_trap();
            if (std::memcmp(&v, &gotD, sizeof v) != 0) __builtin_trap();
            return 0;
        }
    }
    return 0;
}
