#include "Text.h"

#include <cstdio>

namespace tools {

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// A plain decimal number: a sign, digits with at most one point, an exponent (-12.5, +3, 1.5E3).
bool plainNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == from) return false;
    }
    return i == t.size();
}

}  // namespace

std::string csvField(std::string_view text) {
    // A spreadsheet takes a field that starts with one of these for a formula (or, tab and CR,
    // strips them to find one): such a field is given a leading ' inside quotes, so it reads as
    // text. A number keeps its sign.
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos &&
                         !plainNumber(text);
    if (!formula && text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string visible(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') {
            out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // UTF-8: a whole sequence as it is, except the C1 controls (U+0080 to U+009F); a byte
            // that is no part of a valid sequence as \xNN.
            const int length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
            bool valid = length > 0 && i + length <= text.size();
            for (int k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
            if (valid && length == 3) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                valid = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);  // overlong, surrogate
            }
            if (valid && length == 4) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                valid = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);  // overlong, past U+10FFFF
            }
            if (!valid) {
                out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
                ++i;
            } else if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                out += std::string("\\u00") + hex[c1 >> 4] + hex[c1 & 15];
                i += 2;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
        }
    }
    return out;
}

std::string visibleLines(std::string_view text) {
    std::string out;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        out += visible(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out;
}

std::string fixed(double value, int decimals) {
    char buf[512];  // room for the largest double in full
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace tools
