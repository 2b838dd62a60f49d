// Report and file text as lines, and the columns of a line counted from 1: what the tests of
// fixed-column output hold against the layouts.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testtext {

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Columns first to last of a line (shorter when the line ends before them).
inline std::string cols(const std::string& line, int first, int last) {
    if (static_cast<int>(line.size()) < first) return "";
    return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

}  // namespace testtext
