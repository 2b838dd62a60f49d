// One Fw.d or Iw field written by records::writeF / writeI against a plain writing of the same
// value: printf's "%.*f" of the magnitude (the exact binary value rounded to d decimals, ties to
// even), a minus sign for every negative value (a negative zero and a value that rounds to zero
// included), the point after the digits when d is 0, the leading zero dropped when the field is
// one column too narrow for it and decimals follow, w asterisks when it still does not fit. Values that are not
// finite are left out. The fuzz input: a byte for the kind (float, double, whole number), one
// for the width and decimals, then the value's bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/Write.h"

namespace {

template <class T>
std::string plainF(int w, int d, T value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(static_cast<double>(value)));
    std::string digits = buf;
    if (d == 0) digits += '.';
    const std::string sign = std::signbit(value) ? "-" : "";
    std::string s = sign + digits;
    // the leading zero goes only when digits follow the point (F1.0 of 0 is "*", not ".")
    if (static_cast<int>(s.size()) == w + 1 && d > 0 && digits.rfind("0.", 0) == 0) s = sign + digits.substr(1);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string plainI(int w, std::int64_t value) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 + 8) return 0;
    const int kind = data[0] % 3;
    const int w = 1 + data[1] % 40;
    const int d = (data[1] / 40) % w % 10;
    std::string got(static_cast<std::size_t>(w), '?'), want;
    if (kind == 0) {
        float v;
        std::memcpy(&v, data + 2, sizeof v);
        if (!std::isfinite(v)) return 0;
        records::writeF(got.data(), w, d, v);
        want = plainF(w, d, v);
    } else if (kind == 1) {
        double v;
        std::memcpy(&v, data + 2, sizeof v);
        if (!std::isfinite(v)) return 0;
        records::writeF(got.data(), w, d, v);
        want = plainF(w, d, v);
    } else {
        std::int32_t v;
        std::memcpy(&v, data + 2, sizeof v);
        records::writeI(got.data(), w, v);
        want = plainI(w, v);
    }
    if (got != want) {
        std::fprintf(stderr, "w %d d %d: got [%s], want [%s]\n", w, d, got.c_str(), want.c_str());
        __builtin_trap();
    }
    return 0;
}
