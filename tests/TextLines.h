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

// A file's text with the line ends the Linux build writes. The Windows build ends every line
// with CR LF; its text gets LF, unless some line ends with LF alone (then it stays as it is, for
// the comparison to show).
inline std::string linuxLineEnds(std::string text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return text;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
#else
    return text;
#endif
}

// Columns first to last of a line (shorter when the line ends before them).
inline std::string cols(const std::string& line, int first, int last) {
    if (static_cast<int>(line.size()) < first) return "";
    return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

}  // namespace testtext
