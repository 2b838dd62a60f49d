// Text and numbers as the tools write them into their pages, tables and messages.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The text inside an HTML element or attribute: & < > " as entities.
std::string htmlEscape(std::string_view text);
// One field of a CSV row: as it is, or in double quotes (a quote doubled) when it holds a comma,
// a quote or a line end. A field that a spreadsheet would take for a formula (one starting with
// = + - @, a tab or a CR) is quoted with a ' before it, so that it reads as the text it is:
// "'=SUM(A1)"; a plain number keeps its sign (-12.5 stays -12.5).
std::string csvField(std::string_view text);
// Text from a file (a name, a note, a file name) as a terminal may show it: a control character
// as an escape (\x1b, \t, \n, \r; a C1 control as \u009b), a byte that is no valid UTF-8 as
// \xNN; everything else, UTF-8 letters too, as it is.
std::string visible(std::string_view text);
// Lines of text made visible each, their line ends kept: a tool's report for a terminal.
std::string visibleLines(std::string_view text);
// A number with a fixed count of decimals, rounded as printf's %.*f rounds (ties to even on the
// exact binary value): fixed(2.25, 1) is "2.2", fixed(-0.04, 1) "-0.0".
std::string fixed(double value, int decimals);
// One decimal, as the tools show a flow or a volume: fixed(value, 1).
inline std::string oneDecimal(double value) { return fixed(value, 1); }

}  // namespace tools
