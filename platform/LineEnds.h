// Line ends of the text files the programs write: LF on Linux, CR LF on Windows, where every
// text tool of an office expects them. Text is assembled with LF; what goes into a file gets the
// system's line ends as it is appended. Readers take either (a CR before the LF is dropped).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

#ifdef _WIN32
// Each LF of `text` from `from` on not preceded by CR gets one.
void toCrLf(std::string& text, std::size_t from);
#endif

inline void systemLineEnds([[maybe_unused]] std::string& text, [[maybe_unused]] std::size_t from) {
#ifdef _WIN32
    toCrLf(text, from);
#endif
}

}  // namespace platform
