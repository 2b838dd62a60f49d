// The season's pages, self-contained: inline SVG charts with their values on hover, the tables
// of the priority cut and of each right's season (sorted by a small inline script where
// scripting is on), and each canal's page; nothing outside the pages is referred to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "Season.h"
#include "Dates.h"
#include "Text.h"
#include "formats/flow/Results.h"
#include "network/Profile.h"
#include "network/State.h"

namespace view {

namespace {

using tools::htmlEscape;
using tools::oneDecimal;

// One line of a lineChart. The keys of byDay are positions in the list of days, not dates, and the
// map's order is what draws the line from left to right. Days without a value are simply absent.
struct Series {
    std::string name;
    std::map<int, double> byDay;  // index into season.days -> value
    std::string colour;           // "": the chart's k-th colour
};

const char* const palette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// One colour per series across a page's charts: a series keeps the colour it was first given.
class Colours {
public:
    // try_emplace adds an entry only for a new name, and the map's size after that, less one, is
    // the new series' number: the first name gets 0 and the eleventh gets 10. A known name returns
    // its stored colour and uses up no number.
    std::string of(const std::string& series) {
        auto [at, added] = given_.try_emplace(series, "");
        if (added) at->second = next(given_.size() - 1);
        return at->second;
    }

private:
    static std::string next(std::size_t k) {
        // The first ten come straight from the palette. From then on the hue is computed: number
        // 10 gives hue 20 at 48% lightness, number 11 gives 157 at 38%, number 12 gives 295 at
        // 48%. The alternating lightness helps to separate neighbours in the sequence.
        if (k < 10) return palette[k];
        // After the ten, hues a golden angle apart, dark enough to read on white.
        const double hue = std::fmod(static_cast<double>(k - 10) * 137.508 + 20, 360.0);
        char buf[40];
        std::snprintf(buf, sizeof buf, "hsl(%d,65%%,%d%%)", static_cast<int>(hue), k % 2 ? 38 : 48);
        return buf;
    }
    // Entries are never removed, so the size of the map can number the next series.
    std::map<std::string, std::string> given_;
};

// Text of a file or a name for a page: valid UTF-8, escaped.
std::string pageText(std::string_view text) { return htmlEscape(validText(text)); }

// Declared here because seasonPage uses it before its definition further down. Both unnamed
// namespace blocks of one source file are the same namespace, so the two name one function.
std::string pageHead(const std::string& title);

// A coordinate of a chart: one decimal, none when it is 0.
std::string coord(double v) {
    // "12.0" is shortened to "12" and "12.5" stays. A small negative value that rounds to "-0.0"
    // becomes "-0" and then "0". The size test comes first so that the position given to compare
    // cannot wrap below zero. lineChart also compares these texts to find points that are drawn at
    // the same height.
    std::string t = oneDecimal(v);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return t == "-0" ? "0" : t;
}

// A tick value as a label: whole numbers with thousands separated, else one decimal.
std::string tickLabel(double v) {
    // Tick values are reached by repeated addition and may miss a whole number by a rounding
    // error, hence the tolerance instead of an exact test.
    if (std::fabs(v - std::round(v)) > 1e-9) return oneDecimal(v);
    long long n = std::llround(v);
    // The sign is taken off before grouping and put back at the end, so that it does not count as
    // a digit. 1234567 has seven digits, so commas go before positions 1 and 4: 1,234,567. The
    // test on i keeps a comma from the front of 123456.
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

// Round steps for an axis from lo to hi with about `want` intervals.
double niceStep(double span, int want) {
    // The span must be above zero, as its logarithm is taken; the charts widen an empty range
    // before they call this. Example: a span of 1000 with 6 wanted gives 166.7, magnitude 100, and
    // the first multiple that covers it is 2, so the step is 200.
    double raw = span / want;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    // Reached only if rounding in the logarithm leaves the raw step a little above ten times the
    // magnitude.
    return 10 * mag;
}

const char* const monthName[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Flow (cfs)" -> "cfs".
std::string shortUnit(const std::string& unit) {
    // A unit without both brackets is returned whole, so "cfs" stays "cfs".
    auto a = unit.find('('), b = unit.find(')');
    return a == std::string::npos || b == std::string::npos ? unit : unit.substr(a + 1, b - a - 1);
}

// A level drawn across a chart, dashed, with its name (a reservoir's storage rights' total).
struct Level {
    // The value is in the chart's own unit. Unlike a Series, a level has no fallback colour:
    // lineChart writes the colour as it stands, so the caller must set it.
    std::string name;
    double value = 0;
    std::string colour;
};

// Builds a whole section: heading, SVG and legend. The id must be unique within the page, since
// the SVG's title takes its own id from it and is referred to by that. Titles and series names are
// escaped here, so callers pass plain text. Levels appear as dashed lines but not in the legend.
std::string lineChart(const std::string& id, const std::string& title, const std::string& unit,
                      const std::vector<int>& days, const std::vector<Series>& series,
                      const std::vector<Level>& levels = {}, bool hover = true) {
    const double W = 960, H = 360, left = 90, right = 20, top = 20, bottom = 60;
    const double pw = W - left - right, ph = H - top - bottom;
    double lo = 0, hi = 0;
    bool any = false;
    for (const Series& s : series)
        for (const auto& [d, v] : s.byDay) {
            // The first value replaces the starting zeros. Otherwise a series that is negative
            // throughout, say -50 to -10, would keep 0 as its maximum instead of -10.
            if (!any) lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
    // A level can only raise the top of the axis, so that a total above all the contents drawn
    // still falls inside the frame.
    for (const Level& l : levels) hi = std::max(hi, l.value);
    // Zero or something below it is the bottom of the axis, so heights of positive figures can be
    // compared by eye.
    lo = std::min(lo, 0.0);
    // With no values, or zeros only, the range would be empty: niceStep would take the logarithm
    // of zero and yOf would divide by zero. The axis then runs from 0 to 1.
    if (hi <= lo) hi = lo + 1;
    // The ends are moved out to multiples of the step. Values from 0 to 1300 give a raw step of
    // 216.7, so a step of 250, and the axis ends at 1500 with seven grid lines.
    double step = niceStep(hi - lo, 6);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    int n = static_cast<int>(days.size());
    // The first day lies on the left edge of the frame and the last on the right, with n - 1 gaps
    // between them. A single day has no gap to divide by and is put in the middle.
    auto xOf = [&](int i) { return left + (n <= 1 ? pw / 2 : pw * i / (n - 1)); };
    // SVG's y grows downwards, so the highest value maps to the top edge, 20, and the lowest to
    // 300. On an axis from 0 to 1500 the value 750 lies at 160.
    auto yOf = [&](double v) { return top + ph * (hi - v) / (hi - lo); };
    auto colourOf = [&](std::size_t k) {
        return series[k].colour.empty() ? std::string(palette[k % 10]) : series[k].colour;
    };

    std::string svg = "<svg id=\"" + id + "\" class=\"chart\" viewBox=\"0 0 " +
                      oneDecimal(W) + " " + oneDecimal(H) + "\" role=\"img\" aria-labelledby=\"" + id + "-title\">\n";
    svg += "<title id=\"" + id + "-title\">" + htmlEscape(title) + "</title>\n";
    svg += "<rect x=\"" + oneDecimal(left) + "\" y=\"" + oneDecimal(top) + "\" width=\"" + oneDecimal(pw) + "\" height=\"" + oneDecimal(ph) +
           "\" fill=\"#fafafa\" stroke=\"#999\"/>\n";
    // y axis: grid lines, values and the unit.
    svg += "<g class=\"y-axis\" font-size=\"12\" text-anchor=\"end\">\n";
    // Half a step of slack lets the top line be drawn even if the repeated addition ends slightly
    // above hi, and is too little to admit a line beyond it.
    for (double v = lo; v <= hi + step / 2; v += step) {
        double y = yOf(v);
        svg += "<line x1=\"" + oneDecimal(left) + "\" x2=\"" + oneDecimal(left + pw) + "\" y1=\"" + oneDecimal(y) + "\" y2=\"" + oneDecimal(y) +
               "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(left - 6) + "\" y=\"" + oneDecimal(y + 4) + "\">" + tickLabel(v) +
               "</text>\n";
    }
    svg += "<text class=\"axis-label\" transform=\"translate(18," + oneDecimal(top + ph / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">" + htmlEscape(unit) + "</text>\n</g>\n";
    // x axis: the first day of each month, the year on January and on the first tick.
    svg += "<g class=\"x-axis\" font-size=\"12\" text-anchor=\"middle\">\n";
    int ticks = 0;
    for (int i = 0; i < n; ++i) {
        std::string iso = isoDate(days[static_cast<std::size_t>(i)]);
        // A season of fewer than 40 days may hold no first of a month, or just one, so its first
        // day gets a tick as well.
        bool first = i == 0 && n < 40;
        // The length is tested first, because substr(8) throws on a text shorter than eight
        // characters and the month is then read from fixed positions.
        if (iso.size() != 10 || (iso.substr(8) != "01" && !first)) continue;
        int month = std::stoi(iso.substr(5, 2));
        std::string label = monthName[month - 1];
        if (month == 1 || ticks == 0) label += " " + iso.substr(0, 4);
        // A tick that is not on the first of a month shows month and day, such as 06-02, in place
        // of the month's name.
        if (iso.substr(8) != "01") label = iso.substr(5);
        double x = xOf(i);
        svg += "<line x1=\"" + oneDecimal(x) + "\" x2=\"" + oneDecimal(x) + "\" y1=\"" + oneDecimal(top) + "\" y2=\"" + oneDecimal(top + ph + 5) +
               "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(x) + "\" y=\"" + oneDecimal(top + ph + 20) + "\">" + label + "</text>\n";
        ++ticks;
    }
    svg += "<text class=\"axis-label\" x=\"" + oneDecimal(left + pw / 2) + "\" y=\"" + oneDecimal(H - 12) +
           "\" font-size=\"13\">Date</text>\n</g>\n";
    // SVG paints in document order, so the levels are written before the series and the series
    // lines lie over them.
    for (const Level& l : levels)
        svg += "<line class=\"level\" x1=\"" + oneDecimal(left) + "\" x2=\"" + oneDecimal(left + pw) + "\" y1=\"" + oneDecimal(yOf(l.value)) +
               "\" y2=\"" + oneDecimal(yOf(l.value)) + "\" stroke=\"" + l.colour +
               "\" stroke-dasharray=\"6 4\"><title>" + htmlEscape(l.name) + ": " + tickLabel(std::round(l.value)) + " " +
               htmlEscape(shortUnit(unit)) + "</title></line>\n";
    // The lines.
    for (std::size_t k = 0; k < series.size(); ++k) {
        std::string points;
        // The points of a level stretch are the same line without its inner points.
        const std::vector<std::pair<int, double>> p(series[k].byDay.begin(), series[k].byDay.end());
        for (std::size_t i = 0; i < p.size(); ++i) {
            // A point is left out when the days just before and after it are both present and all
            // three have the same written y. With days 3, 4 and 5 at 120.3, day 4 goes. The
            // rounded texts are compared, not the values, so the drawn line does not change.
            // Points beside a missing day stay; the polyline runs straight across the gap.
            const bool inner = i > 0 && i + 1 < p.size() && p[i - 1].first + 1 == p[i].first &&
                               p[i + 1].first == p[i].first + 1 && coord(yOf(p[i - 1].second)) == coord(yOf(p[i].second)) &&
                               coord(yOf(p[i + 1].second)) == coord(yOf(p[i].second));
            if (!inner) points += coord(xOf(p[i].first)) + "," + coord(yOf(p[i].second)) + " ";
        }
        svg += "<polyline class=\"series\" fill=\"none\" stroke-width=\"2\" stroke=\"" + colourOf(k) +
               "\" points=\"" + points + "\"><title>" + htmlEscape(series[k].name) +
               "</title></polyline>\n";
    }
    // Values on hover: a band over each day names the day and every line's value on it.
    svg += "<g class=\"hover\" fill=\"transparent\">\n";
    // Each day's hover band is as wide as the distance between two days: 86 days in a frame 850
    // wide give bands of 10, centred on the day. A single day gets the whole frame.
    const double band = n <= 1 ? pw : pw / (n - 1);
    for (int i = 0; i < n && hover; ++i) {
        // The tooltip starts with the date and takes one line for each series that has a value
        // that day. The line break is added as a character reference after the escaping, which
        // would otherwise turn it into visible text. A day on which no series has a value gets no
        // band.
        std::string tip = isoDate(days[static_cast<std::size_t>(i)]);
        bool any = false;
        for (const Series& sr : series) {
            auto v = sr.byDay.find(i);
            if (v == sr.byDay.end()) continue;
            tip += "&#10;" + htmlEscape(sr.name) + ": " + oneDecimal(v->second) + " " + htmlEscape(shortUnit(unit));
            any = true;
        }
        if (!any) continue;
        // The bands of the first and last day would reach half a band outside the frame and are
        // cut at its edges. Being transparent, not unfilled, they still catch the pointer, and
        // written last they lie above the lines.
        const double x0 = std::max(left, xOf(i) - band / 2), x1 = std::min(left + pw, xOf(i) + band / 2);
        svg += "<rect x=\"" + coord(x0) + "\" y=\"" + coord(top) + "\" width=\"" + coord(x1 - x0) + "\" height=\"" +
               coord(ph) + "\"><title>" + tip + "</title></rect>\n";
    }
    svg += "</g>\n";
    svg += "</svg>\n";
    // The legend, as HTML below the chart so that long names wrap.
    std::string legend = "<ul class=\"legend\">";
    // colourOf is asked again with the same index, so each swatch matches its line whether the
    // colour was given or came from the palette.
    for (std::size_t k = 0; k < series.size(); ++k)
        legend += "<li><span class=\"swatch\" style=\"background:" + colourOf(k) + "\"></span>" +
                  htmlEscape(series[k].name) + "</li>";
    legend += "</ul>\n";
    return "<section class=\"figure\">\n<h2>" + htmlEscape(title) + "</h2>\n" + svg + legend + "</section>\n";
}

// A priority date yyyymmdd as a year with its fraction, for an axis.
double yearsOf(int date) {
    // Days before each month in a year of 365 days. 20110701 gives 2011 + 181/365, about 2011.496.
    // In this reckoning 29 February falls on the same point as 1 March, which does not matter at a
    // chart's scale. The month is clamped so that a date with month 0 cannot read outside the
    // table.
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int m = std::clamp(date / 100 % 100, 1, 12);
    return date / 10000 + (before[m - 1] + date % 100 - 1) / 365.0;
}

// The priority date in effect on a reach through the season, as steps: dates on both axes, the
// days of no cut along the top edge, each step named on hover.
std::string priorityChart(const std::string& id, const std::string& title, const std::vector<int>& days,
                          const std::map<int, int>& byDay) {
    // The keys of byDay are dates here, unlike those of a Series in lineChart; the index below
    // turns them into positions. A date of zero or less stands for a day of no cut.
    const double W = 960, H = 300, left = 90, right = 20, top = 30, bottom = 50;
    const double pw = W - left - right, ph = H - top - bottom;
    double lo = 0, hi = 0;
    bool any = false;
    // Only real priority dates set the axis; days of no cut would pull it down to year 0.
    for (const auto& [k, d] : byDay)
        if (d > 0) {
            double y = yearsOf(d);
            lo = any ? std::min(lo, y) : y;
            hi = any ? std::max(hi, y) : y;
            any = true;
        }
    // A reach that was never cut has no dates to scale by, so a placeholder year gives the axis a
    // valid range and the line runs along the "no cut" edge.
    if (!any) lo = 1900, hi = 1901;
    if (hi - lo < 1) hi = lo + 1;
    // A step of at least one year keeps two grid lines from carrying the same year.
    double step = std::max(1.0, niceStep(hi - lo, 5));
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    if (hi <= lo) hi = lo + step;
    int n = static_cast<int>(days.size());
    std::map<int, int> index;
    for (int i = 0; i < n; ++i) index[days[static_cast<std::size_t>(i)]] = i;
    // Takes a fraction of a day, so that a step can start and end midway between two days.
    auto xOf = [&](double i) { return left + (n <= 1 ? pw / 2 : pw * i / (n - 1)); };
    // Days of no cut lie 12 above the frame, level with their own label. Within the frame the most
    // junior date is at the top and the most senior at the bottom, so the line drops as the cut
    // deepens.
    auto yOf = [&](int date) { return date <= 0 ? top - 12 : top + ph * (hi - yearsOf(date)) / (hi - lo); };
    std::string svg = "<svg id=\"" + id + "\" class=\"chart priority-cut\" viewBox=\"0 0 " + oneDecimal(W) + " " + oneDecimal(H) +
                      "\" role=\"img\" aria-labelledby=\"" + id + "-title\">\n<title id=\"" + id + "-title\">" +
                      htmlEscape(title) + "</title>\n";
    svg += "<rect x=\"" + oneDecimal(left) + "\" y=\"" + oneDecimal(top) + "\" width=\"" + oneDecimal(pw) + "\" height=\"" + oneDecimal(ph) +
           "\" fill=\"#fafafa\" stroke=\"#999\"/>\n<g class=\"y-axis\" font-size=\"12\" text-anchor=\"end\">\n";
    for (double v = lo; v <= hi + step / 2; v += step) {
        double y = top + ph * (hi - v) / (hi - lo);
        svg += "<line x1=\"" + oneDecimal(left) + "\" x2=\"" + oneDecimal(left + pw) + "\" y1=\"" + oneDecimal(y) + "\" y2=\"" + oneDecimal(y) +
               "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(left - 6) + "\" y=\"" + oneDecimal(y + 4) + "\">" +
               std::to_string(static_cast<int>(std::lround(v))) + "</text>\n";
    }
    svg += "<text x=\"" + oneDecimal(left - 6) + "\" y=\"" + oneDecimal(top - 8) + "\">no cut</text>\n";
    svg += "<text class=\"axis-label\" transform=\"translate(18," + oneDecimal(top + ph / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">Priority date served</text>\n</g>\n";
    svg += "<g class=\"x-axis\" font-size=\"12\" text-anchor=\"middle\">\n";
    int ticks = 0;
    for (int i = 0; i < n; ++i) {
        std::string iso = isoDate(days[static_cast<std::size_t>(i)]);
        if (iso.size() != 10 || (iso.substr(8) != "01" && !(i == 0 && n < 40))) continue;
        int month = std::stoi(iso.substr(5, 2));
        std::string label = iso.substr(8) != "01" ? iso.substr(5) : std::string(monthName[month - 1]);
        if (iso.substr(8) == "01" && (month == 1 || ticks == 0)) label += " " + iso.substr(0, 4);
        svg += "<line x1=\"" + oneDecimal(xOf(i)) + "\" x2=\"" + oneDecimal(xOf(i)) + "\" y1=\"" + oneDecimal(top) + "\" y2=\"" +
               oneDecimal(top + ph + 5) + "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(xOf(i)) + "\" y=\"" + oneDecimal(top + ph + 20) +
               "\">" + label + "</text>\n";
        ++ticks;
    }
    svg += "<text class=\"axis-label\" x=\"" + oneDecimal(left + pw / 2) + "\" y=\"" + oneDecimal(H - 8) +
           "\" font-size=\"13\">Date</text>\n</g>\n";
    // The steps: one segment for each run of days with the same date, half a day either side.
    std::vector<std::pair<int, int>> runs;  // first day index, date
    std::vector<int> runEnd;
    int prevIndex = -2;
    for (const auto& [key, date] : byDay) {
        // A date that is not among the season's days has no place on the axis and is passed over.
        int i = index.count(key) ? index[key] : -1;
        if (i < 0) continue;
        // A new run starts when the date changes or when a day is missing in between. Days 0 to 4
        // at one date and 5 to 9 at another give runs starting at 0 and 5 and ending at 4 and 9;
        // if day 3 were absent, the first would split in two.
        if (runs.empty() || runs.back().second != date || i != prevIndex + 1) {
            runs.push_back({i, date});
            runEnd.push_back(i);
        }
        runEnd.back() = i;
        prevIndex = i;
    }
    std::string path;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // Half a day is added at either side, so a run ending on day 4 and the next starting on
        // day 5 meet at 4.5. The outer ends are cut at the frame.
        double x0 = std::max(left, xOf(runs[k].first - 0.5)), x1 = std::min(left + pw, xOf(runEnd[k] + 0.5));
        if (n <= 1) x0 = left, x1 = left + pw;
        double y = yOf(runs[k].second);
        // Runs on adjoining days are joined by a vertical line (L); after missing days the pen is
        // lifted (M), so that no date is suggested for them.
        bool joined = k > 0 && runEnd[k - 1] + 1 == runs[k].first;
        path += (joined ? "L" : "M") + oneDecimal(x0) + "," + oneDecimal(y) + "H" + oneDecimal(x1);
        std::string from = isoDate(days[static_cast<std::size_t>(runs[k].first)]);
        std::string to = isoDate(days[static_cast<std::size_t>(runEnd[k])]);
        // These lines carry the tooltips. The style sheet in pageHead makes them transparent and
        // 10 wide, an easier target than the visible path, which is 2 wide.
        svg += "<line class=\"step\" x1=\"" + oneDecimal(x0) + "\" x2=\"" + oneDecimal(x1) + "\" y1=\"" + oneDecimal(y) + "\" y2=\"" + oneDecimal(y) +
               "\"><title>" + from + (from == to ? "" : " to " + to) + ": " +
               (runs[k].second > 0 ? "rights to " + isoPriority(runs[k].second) + " served" : "no cut") +
               "</title></line>\n";
    }
    svg += "<path class=\"series\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" d=\"" + path + "\"/>\n</svg>\n";
    return svg;
}

// Both texts are escaped here, so callers pass plain text, not markup. Without a sort key the cell
// has no data-sort attribute and the sorting script goes by the text shown.
std::string cell(const std::string& text, const std::string& sortKey = "") {
    return "<td" + (sortKey.empty() ? std::string() : " data-sort=\"" + htmlEscape(sortKey) + "\"") + ">" + htmlEscape(text) +
           "</td>";
}

// A sortable table's script: a click on a heading sorts by that column (numbers as numbers);
// without scripting the table reads in the order written.
const char* const sortScript =
    "<script>\n"
    "document.querySelectorAll('table.sortable').forEach(function(t){\n"
    " t.querySelectorAll('th').forEach(function(th,c){\n"
    "  th.style.cursor='pointer';th.title='sort by this column';\n"
    "  th.addEventListener('click',function(){\n"
    "   var b=t.tBodies[0],rows=Array.prototype.slice.call(b.rows),up=th.dataset.dir!=='up';\n"
    "   var key=function(r){var d=r.cells[c];var v=d.dataset.sort!==undefined?d.dataset.sort:d.textContent;"
    "var x=parseFloat(v);return isNaN(x)||!/^[-0-9.]/.test(v)?v:x;};\n"
    "   rows.sort(function(p,q){var a=key(p),z=key(q);var o=(typeof a==='number'&&typeof z==='number')?a-z:"
    "String(a).localeCompare(String(z));return up?o:-o;});\n"
    "   rows.forEach(function(r){b.appendChild(r);});th.dataset.dir=up?'up':'down';\n"
    "  });\n });\n});\n</script>\n";

// The runs the re-runs drew on, as the page names them.
std::string rerunsNamed(const Season& season) {
    // The result is ready markup, since the folder names are escaped here, and must not be escaped
    // again. Three runs read "A (...), B (...) and C (...)": the last separator is "and", the
    // others commas. A run wholly replaced by later ones is still named, with "no day taken".
    std::string out;
    for (std::size_t k = 0; k < season.sources.size(); ++k) {
        const Source& src = season.sources[k];
        out += (k ? k + 1 == season.sources.size() ? " and " : ", " : "") + pageText(src.folder) + " (" +
               (src.used.empty() ? std::string("no day taken") : tools::isoDateRanges(src.used)) + ")";
    }
    return out;
}

std::string rightsTable(const Season& season) {
    std::string t =
        "<section class=\"figure\" id=\"rights\">\n<h2>Each right's season</h2>\n"
        "<p>From the day's allocation of each right in the re-run of the accounting of " +
        rerunsNamed(season) +
        ": the days it was in season; of those, the days it asked for water and received all of it (full), "
        "part of it, or none, and the days it asked for nothing (its canal needed no more, or its volume or its "
        "storage right was used up); the first and last day it was short (part or none), and the season totals of "
        "its diversion. Click a heading to sort.</p>\n"
        "<div class=\"scroll tall\">\n<table class=\"sortable rights\">\n<thead><tr><th>Right</th><th>Priority</th><th>Amount (cfs)</th>"
        "<th>Type</th><th>Diversion</th><th>Name</th><th>Reach</th><th>In season</th><th>Full</th><th>Part</th>"
        "<th>None</th><th>Asked nothing</th><th>First short</th><th>Last short</th><th>Taken (AF)</th><th>Diverted to date (AF)</th>"
        "<th>Storage used (AF)</th></tr></thead>\n<tbody>\n";
    // Each later record of a diversion overwrites the one before, so what stays is its last record
    // in the season's order, and as the figures run to date that is the season total. The size is
    // tested before the third value is read.
    std::map<int, std::pair<double, double>> last;  // diversion -> diverted in the season to date, storage used
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::DiversionResult::type && r.value.size() >= 5) last[r.id] = {r.seasonDiverted, r.value[2]};
    for (const RightSeason& x : season.rights) {
        auto name = season.divName.find(x.divNumber);
        auto d = last.find(x.divNumber);
        // The priority has a sort key because the script would read a text like 1891-05-01 as the
        // number 1891 and so leave the dates within one year unordered. As 18910501 they sort by
        // day.
        t += "<tr>" + cell(std::to_string(x.right)) + cell(isoPriority(x.date), std::to_string(x.date)) +
             cell(oneDecimal(x.amount)) + cell(x.type == 0 ? "canal" : x.type < 0 ? "operational" : "storage " + std::to_string(x.type)) +
             cell(std::to_string(x.divNumber)) + cell(name == season.divName.end() ? "" : name->second) +
             cell(x.reach ? std::to_string(x.reach) : "") + cell(std::to_string(x.daysInSeason)) + cell(std::to_string(x.fullDays)) +
             cell(std::to_string(x.partDays)) + cell(std::to_string(x.nothingDays)) + cell(std::to_string(x.notAskingDays)) +
             cell(x.firstShort ? isoDate(x.firstShort) : "-", std::to_string(x.firstShort)) +
             cell(x.lastShort ? isoDate(x.lastShort) : "-", std::to_string(x.lastShort)) + cell(oneDecimal(x.takenAf)) +
             cell(d == last.end() ? "" : oneDecimal(d->second.first)) + cell(d == last.end() ? "" : oneDecimal(d->second.second)) +
             "</tr>\n";
    }
    return t + "</tbody>\n</table>\n</div>\n</section>\n";
}

// The colour of a priority date served on the compact view: from dark red (only the most senior
// rights served) to pale yellow (the most junior), pale blue where nothing was cut.
const char* const noCutColour = "#cfe3f2";
std::string cutColour(int date, double lo, double hi) {
    // No cut is settled first: a date of zero or less has no place between lo and hi, which are
    // years with fractions as yearsOf gives them.
    if (date <= 0) return noCutColour;
    static const double stops[][3] = {{103, 0, 13}, {203, 24, 29}, {241, 105, 19}, {253, 174, 97}, {255, 240, 170}};
    // When all dates served are the same there is no range to divide by, and the middle colour is
    // taken.
    double t = hi > lo ? (yearsOf(date) - lo) / (hi - lo) : 0.5;
    // The clamp is needed for the legend of cutOverview too, whose dates are moved back to the
    // start of a month and may fall just below lo. Multiplied by 4, the whole part picks a pair of
    // stops and the rest is the share between them.
    t = std::clamp(t, 0.0, 1.0) * 4;
    // The limit of 3 keeps stop k + 1 inside the table when t is exactly 4. A date halfway along
    // the range gives t = 2, so stop 2 with no share of the next: #f16913.
    const int k = std::min(3, static_cast<int>(t));
    const double f = t - k;
    char buf[16];
    int rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(std::lround(stops[k][c] + (stops[k + 1][c] - stops[k][c]) * f));
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return buf;
}

// The priority cut at a glance: a row per reach, a column per day, each coloured by the
// priority date served (one rectangle per run of days of one date, named on hover).
std::string cutOverview(const Season& season, const std::vector<int>& reaches,
                        const std::map<int, std::map<int, int>>& byReach, int lowest) {
    const double W = 960, left = 200, right = 20, top = 10, row = 16, bottom = 34;
    const double pw = W - left - right;
    // The height grows with the number of reaches: 12 rows give 10 + 192 + 34 = 236.
    const double H = top + row * static_cast<double>(reaches.size()) + bottom;
    const int n = static_cast<int>(season.days.size());
    std::map<int, int> index;
    for (int i = 0; i < n; ++i) index[season.days[static_cast<std::size_t>(i)]] = i;
    // One range is taken over all reaches, so that the same colour means the same date in every
    // row.
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& [reach, days] : byReach)
        for (const auto& [key, date] : days)
            if (date > 0) {
                const double y = yearsOf(date);
                lo = any ? std::min(lo, y) : y;
                hi = any ? std::max(hi, y) : y;
                any = true;
            }
    // Here a day is a cell, not a point as in the charts: it runs from xOf(i) to xOf(i + 1), so
    // the width is divided by n and not by n - 1. A season of 74 days gives cells 10 wide.
    auto xOf = [&](int i) { return left + (n == 0 ? 0 : pw * i / n); };
    std::string svg = "<svg id=\"cut-overview\" class=\"chart cut-overview\" viewBox=\"0 0 " + coord(W) + " " + coord(H) +
                      "\" role=\"img\" aria-labelledby=\"cut-overview-title\">\n<title id=\"cut-overview-title\">The "
                      "priority date served on each reach, day by day</title>\n";
    for (std::size_t k = 0; k < reaches.size(); ++k) {
        const int reach = reaches[k];
        const double y = top + row * static_cast<double>(k);
        auto name = season.reachName.find(reach);
        const std::string label = std::to_string(reach) +
                                  (name == season.reachName.end() || name->second.empty() ? "" : " " + name->second) +
                                  (reach == lowest ? " (lowest)" : "");
        svg += "<text x=\"" + coord(left - 6) + "\" y=\"" + coord(y + row - 4) + "\" font-size=\"11\" text-anchor=\"end\">" +
               htmlEscape(label) + "</text>\n";
        const auto days = byReach.find(reach);
        // The label has been written by now, so a reach without dates keeps its row, left empty.
        if (days == byReach.end()) continue;
        // The row's rectangles share its place and height.
        svg += "<g transform=\"translate(0," + coord(y + 1) + ")\">\n";
        // A start of -1 means that no run is open yet, and makes the first flush do nothing.
        int runStart = -1, runEnd = -1, runDate = 0;
        // Writes the open run as one rectangle. It does not close the run: the loop sets a new
        // start straight after, and the call after the loop is the last.
        auto flush = [&] {
            if (runStart < 0) return;
            const std::string from = isoDate(season.days[static_cast<std::size_t>(runStart)]);
            const std::string to = isoDate(season.days[static_cast<std::size_t>(runEnd)]);
            // The rectangles have no height of their own; the style sheet in pageHead gives them
            // 14 in a row of 16. Without that rule they would not be seen.
            svg += "<rect x=\"" + coord(xOf(runStart)) + "\" width=\"" + coord(xOf(runEnd + 1) - xOf(runStart)) +
                   "\" fill=\"" +
                   cutColour(runDate, lo, hi) + "\"><title>reach " + std::to_string(reach) + ", " + from +
                   (from == to ? "" : " to " + to) + ": " +
                   (runDate > 0 ? "rights to " + isoPriority(runDate) + " served" : "no cut") + "</title></rect>\n";
        };
        for (const auto& [key, date] : days->second) {
            const auto at = index.find(key);
            if (at == index.end()) continue;
            // A run goes on only for the same date on the very next day; a missing day ends it and
            // leaves a gap in the row.
            if (runStart >= 0 && date == runDate && at->second == runEnd + 1) {
                runEnd = at->second;
                continue;
            }
            flush();
            runStart = runEnd = at->second;
            runDate = date;
        }
        // The last run is still open when the dates are used up, and would be lost without this
        // call.
        flush();
        svg += "</g>\n";
    }
    // The month ticks along the bottom.
    const double axis = top + row * static_cast<double>(reaches.size());
    svg += "<g class=\"x-axis\" font-size=\"11\" text-anchor=\"middle\">\n";
    for (int i = 0; i < n; ++i) {
        const std::string iso = isoDate(season.days[static_cast<std::size_t>(i)]);
        // The season's first day gets a tick whatever its length, unlike in the charts, which do
        // this only for short seasons.
        if (iso.size() != 10 || (iso.substr(8) != "01" && i != 0)) continue;
        const int month = std::stoi(iso.substr(5, 2));
        const std::string label = iso.substr(8) == "01" ? std::string(monthName[month - 1]) : iso.substr(5);
        svg += "<line x1=\"" + coord(xOf(i)) + "\" x2=\"" + coord(xOf(i)) + "\" y1=\"" + coord(top) + "\" y2=\"" +
               coord(axis + 4) + "\" stroke=\"#fff\"/><text x=\"" + coord(xOf(i)) + "\" y=\"" + coord(axis + 16) + "\">" +
               label + "</text>\n";
    }
    svg += "</g>\n</svg>\n";
    // The key: the colours from the most senior date served to the most junior, and no cut.
    std::string key = "<ul class=\"legend\"><li><span class=\"swatch wide\" style=\"background:" + std::string(noCutColour) +
                      "\"></span>no cut</li>";
    // Without a single dated cut there is no range to show, and the key holds "no cut" alone.
    if (any)
        for (int k = 0; k <= 4; ++k) {
            const double y = lo + (hi - lo) * k / 4;
            const int year = static_cast<int>(std::floor(y));
            // Turns a year with a fraction back into yyyymmdd at the start of a month, as
            // cutColour takes a date: 1891.5 gives six whole months, so 18910101 + 600 = 18910701.
            const int date = year * 10000 + 101 + static_cast<int>((y - year) * 12) * 100;
            key += "<li><span class=\"swatch wide\" style=\"background:" + cutColour(date, lo, hi) + "\"></span>rights to " +
                   std::to_string(year) + (k == 0 ? " (most senior served)" : k == 4 ? " (most junior served)" : "") +
                   "</li>";
        }
    return svg + key + "</ul>\n";
}

}  // namespace

std::string seasonPage(const Season& season, std::vector<int> reaches) {
    // Date to position in season.days, as lineChart wants it. The records below look it up with
    // operator[], which would put an unknown date at position 0, so a record's date has to be
    // among the season's days.
    std::map<int, int> dayIndex;
    for (std::size_t i = 0; i < season.days.size(); ++i) dayIndex[season.days[i]] = static_cast<int>(i);
    // A gauge that belongs to no known reach gives 0, which is taken out of the set below.
    auto reachOf = [&](int gauge) {
        auto it = season.reachOfGauge.find(gauge);
        return it == season.reachOfGauge.end() ? 0 : it->second;
    };
    std::set<int> present;
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::ReachResult::type) present.insert(reachOf(r.id));
    present.erase(0);
    // Must be fixed before the lines below add to reaches: when the caller named none, the
    // priority charts take the default reaches, while the flow charts take only the lowest reach
    // and reach 10.
    const std::vector<int> cutReaches = reaches.empty() ? defaultReaches(season) : reaches;
    if (reaches.empty()) {
        // The lowest reach from the control file's reach list; without it, none is guessed.
        const int lowest = season.lowestReach;
        if (lowest) reaches.push_back(lowest);
        if (present.count(10) && lowest != 10) reaches.push_back(10);
    }
    // An empty name counts as missing here and gives the fallback, so a heading or legend does not
    // end in a blank.
    auto nameOf = [](const std::map<int, std::string>& names, int key, const std::string& fallback) {
        auto it = names.find(key);
        return it == names.end() || it->second.empty() ? fallback : it->second;
    };
    // One object for the whole page: a name used in several charts gets the same colour in each,
    // and the order of the calls to it decides which colours are given.
    Colours colours;

    std::string body;
    int chart = 0;
    // The priority cut: the compact view of every reach, then the date served on each reach
    // charted (folded away), and the days it changed.
    std::map<int, std::map<int, int>> cutByReach;
    std::vector<int> cutRows;  // the reaches of the compact view: those the accounting uses
    // The rows follow the set, so they are in ascending order of reach number. Reaches left out of
    // the accounting are named in a note further down instead.
    for (int reach : present)
        if (!season.reachesLeftOut.count(reach)) {
            cutByReach[reach] = priorityByDay(season, reach);
            cutRows.push_back(reach);
        }
    body += "<section class=\"figure\" id=\"priority-cut\">\n<h2>The priority cut</h2>\n<p>The priority date of the "
            "last right in priority on each reach, day by day" +
            std::string(season.rerun ? "; \"no cut\" where the re-run found that the natural flow did not run out."
                                     : " (as the results file has it: a reach whose flow never ran short carries the "
                                       "most junior right's date; give each run's folder with --run to tell).") +
            "</p>\n" + cutOverview(season, cutRows, cutByReach, season.lowestReach);
    if (!season.reachesLeftOut.empty()) {
        std::vector<int> left(season.reachesLeftOut.begin(), season.reachesLeftOut.end());
        std::string list;
        for (std::size_t k = 0; k < left.size(); ++k) list += (k ? ", " : "") + std::to_string(left[k]);
        body += "<p class=\"note\">Reach" + std::string(left.size() == 1 ? " " : "es ") + list +
                " (kind 2 in the control file)" + (left.size() == 1 ? " takes" : " take") +
                " no part in the accounting and " + (left.size() == 1 ? "is" : "are") + " left out.</p>\n";
    }
    if (!season.lowestReach)
        body += "<p class=\"note\">The lowest reach is not known without the run's control file (--control or "
                "--run).</p>\n";
    std::vector<PriorityChange> changes;
    for (int reach : cutReaches) {
        std::string name = nameOf(season.reachName, reach, "");
        std::string title = "Priority cut at reach " + std::to_string(reach) + (name.empty() ? "" : " " + name);
        // A charted reach may be missing from the compact view, if the caller asked for one
        // without records or one left out; its dates are then worked out here.
        const auto at = cutByReach.find(reach);
        const std::map<int, int> byDay = at == cutByReach.end() ? priorityByDay(season, reach) : at->second;
        body += "<details class=\"reach\"><summary>" + htmlEscape(title) + "</summary>\n" +
                priorityChart("cut-" + std::to_string(reach), title, season.days, byDay) + "</details>\n";
        for (const PriorityChange& c : priorityChanges(season, reach)) changes.push_back(c);
    }
    // The changes were collected reach by reach and are put in order of day, then of reach, so
    // that one day's changes stand together. They cover the charted reaches, not every row of the
    // compact view.
    std::sort(changes.begin(), changes.end(), [](const PriorityChange& a, const PriorityChange& b) {
        return a.dateKey != b.dateKey ? a.dateKey < b.dateKey : a.reach < b.reach;
    });
    body += "<h3>Days on which the priority date changed</h3>\n<div class=\"scroll\">\n<table class=\"changes\">\n"
            "<thead><tr><th>Date</th>"
            "<th>Reach</th><th>From</th><th>To</th></tr></thead>\n<tbody>\n";
    for (const PriorityChange& c : changes)
        body += "<tr><td>" + isoDate(c.dateKey) + "</td><td>" + std::to_string(c.reach) + "</td><td>" +
                isoPriority(c.from) + "</td><td>" + isoPriority(c.to) + "</td></tr>\n";
    if (changes.empty()) body += "<tr><td colspan=\"4\">no change</td></tr>\n";
    body += "</tbody>\n</table>\n</div>\n</section>\n";

    // The flow of the charted reaches, folded away.
    body += "<section id=\"flows\">\n<h2>Natural and actual flow</h2>\n";
    for (int reach : reaches) {
        // The colours go by the kind of flow, not by the reach, so natural and actual flow look
        // the same in each of these charts.
        Series natural{"natural flow", {}, colours.of("natural flow")}, actual{"actual flow", {}, colours.of("actual flow")};
        for (const ResultRecord& r : season.records)
            if (r.type == formats::flow::ReachResult::type && reachOf(r.id) == reach) {
                natural.byDay[dayIndex[r.dateKey]] = r.value[0];
                actual.byDay[dayIndex[r.dateKey]] = r.value[1];
            }
        std::string name = nameOf(season.reachName, reach, "");
        const std::string title =
            "Natural and actual flow at reach " + std::to_string(reach) + (name.empty() ? "" : " " + name);
        body += "<details class=\"reach\"><summary>" + htmlEscape(title) + "</summary>\n" +
                lineChart("chart-" + std::to_string(++chart), title, "Flow (cfs)", season.days, {natural, actual}) +
                "</details>\n";
    }
    body += "</section>\n";
    if (season.rerun) body += rightsTable(season);

    // Overdrawn storage accounts: a canal whose storage remaining went below zero.
    const std::vector<Overdrawn> overdrawn = overdrawnAccounts(season);
    if (!overdrawn.empty()) {
        body += "<section class=\"figure overdrawn\" id=\"overdrawn\">\n<h2>Overdrawn storage accounts</h2>\n<p>These "
                "canals used more storage than their accounts held: their storage remaining is below zero.</p>\n"
                "<table>\n<thead><tr><th>Diversion</th><th>Name</th><th>Days overdrawn</th><th>First</th><th>Last</th>"
                "<th>Lowest remaining (AF)</th><th>On</th></tr></thead>\n<tbody>\n";
        for (const Overdrawn& o : overdrawn)
            body += "<tr>" + cell(std::to_string(o.divNumber)) + cell(nameOf(season.divName, o.divNumber, "")) +
                    cell(std::to_string(o.days)) + cell(isoDate(o.first)) + cell(isoDate(o.last)) +
                    cell(oneDecimal(o.lowest)) + cell(isoDate(o.lowestDay)) + "</tr>\n";
        body += "</tbody>\n</table>\n</section>\n";
    }

    // Storage rights and the early-season fill, from the system records.
    auto state = std::make_unique<network::State>();
    const network::Profile& profile = network::currentProfile;
    std::vector<Series> rights(7);
    std::map<int, double> rightsOfReservoir;  // gauge number -> storage rights' total (AF)
    for (int k = 0; k < 7; ++k) {
        std::string& name = rights[static_cast<std::size_t>(k)].name;
        name = "storage right " + std::to_string(k + 1);
        // Rights beyond those the profile has, or without a reservoir, keep the plain "storage
        // right N". The index starts at 0 and the name at 1.
        if (k < profile.storageRights && profile.storageRight[k].reservoir >= 1) {
            const int gauge = state->resStationNo(profile.storageRight[k].reservoir);
            name += " (" + nameOf(season.reservoirName, gauge, "reservoir " + std::to_string(gauge)) + ")";
            // Several rights may belong to one reservoir; their amounts add up to the single
            // dashed level drawn in its contents chart.
            rightsOfReservoir[gauge] += profile.storageRight[k].amount;
        }
    }
    Series fill{"early-season fill", {}, ""};
    for (const ResultRecord& r : season.records) {
        if (r.type != formats::flow::SystemResult::type) continue;
        int d = dayIndex[r.dateKey];
        // A day's seven rights come in two system records: the first fills positions 0 to 4, the
        // second 5 and 6. The second may hold fewer than two values, so its length is tested.
        if (r.id == formats::flow::SystemResult::storageRights1to5)
            for (int k = 0; k < 5; ++k) rights[static_cast<std::size_t>(k)].byDay[d] = r.value[static_cast<std::size_t>(k)];
        if (r.id == formats::flow::SystemResult::storageRights6and7)
            for (std::size_t k = 0; k < r.value.size() && k < 2; ++k) rights[5 + k].byDay[d] = r.value[k];
        if (r.id == formats::flow::SystemResult::yearTotals) fill.byDay[d] = r.value[4];
    }
    while (!rights.empty() && rights.back().byDay.empty()) rights.pop_back();
    rights.push_back(fill);
    for (Series& sr : rights) sr.colour = colours.of(sr.name);
    body += lineChart("chart-" + std::to_string(++chart), "Storage stored by storage right and the early-season fill",
                      "Volume (AF)", season.days, rights);
    // Reservoir contents.
    std::map<int, Series> contents;
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::ReservoirResult::type) {
            Series& s = contents[r.id];
            s.name = nameOf(season.reservoirName, r.id, "reservoir " + std::to_string(r.id));
            s.byDay[dayIndex[r.dateKey]] = r.value[4];
        }
    std::vector<Series> reservoirs;
    std::vector<Level> levels;
    for (auto& [id, s] : contents) {
        // The colour is keyed by gauge number, not by name, so two reservoirs of the same name
        // still differ. The level takes the same colour, which ties the dashed line to its
        // reservoir.
        s.colour = colours.of("reservoir " + std::to_string(id));
        auto total = rightsOfReservoir.find(id);
        if (total != rightsOfReservoir.end() && total->second > 0)
            levels.push_back({s.name + ": its storage rights", total->second, s.colour});
        reservoirs.push_back(s);
    }
    body += lineChart("chart-" + std::to_string(++chart), "Reservoir contents", "Content (AF)", season.days, reservoirs,
                      levels);
    if (!levels.empty())
        body += "<p class=\"note\">Dashed: the amount of each reservoir's storage rights.</p>\n";
    // The ten canals with the most storage used: their storage remaining.
    std::map<int, double> used;
    // The largest figure of the season is kept for each canal, whatever the order of its records.
    for (const ResultRecord& r : season.records)
        if (r.type == 'D') used[r.id] = std::max(used[r.id], r.value[2]);
    std::vector<std::pair<double, int>> ranked;
    // The amount is negated so that a plain ascending sort puts the largest first and breaks ties
    // by the smaller number: 500 AF at canals 12 and 7 gives 7, then 12. Canals that used no
    // storage are left out, so the chart may have fewer than ten lines.
    for (auto& [id, u] : used)
        if (u > 0) ranked.push_back({-u, id});
    std::sort(ranked.begin(), ranked.end());
    if (ranked.size() > 10) ranked.resize(10);
    std::vector<Series> canals;
    for (auto& [u, id] : ranked) {
        Series s{nameOf(season.divName, id, ""), {}, colours.of("canal " + std::to_string(id))};
        // The number is always shown, so canals without a name or sharing one can be told apart.
        s.name = (s.name.empty() ? "" : s.name + " ") + "(" + std::to_string(id) + ")";
        for (const ResultRecord& r : season.records)
            if (r.type == 'D' && r.id == id) s.byDay[dayIndex[r.dateKey]] = r.value[3];
        canals.push_back(s);
    }
    body += lineChart("chart-" + std::to_string(++chart),
                      "Storage remaining of the ten canals with the most storage used", "Storage remaining (AF)",
                      season.days, canals);

    // Where each day came from.
    std::string sources = "<section id=\"sources\">\n<h2>" +
                          std::string(season.sources.size() > 1 ? "The runs joined" : "The run") +
                          "</h2>\n<table>\n<thead><tr><th>Run</th><th>Results file</th><th>Days taken</th>"
                          "<th>Days given by a later file</th><th>Re-run from</th></tr></thead>\n<tbody>\n";
    // The runs are numbered from 1 in the order of season.sources. A dash stands for no days, and
    // for a run that was not re-run.
    for (std::size_t k = 0; k < season.sources.size(); ++k) {
        const Source& src = season.sources[k];
        using tools::isoDateRanges;
        sources += "<tr><td>" + std::to_string(k + 1) + "</td><td>" + pageText(src.file) + "</td><td>" +
                   (src.used.empty() ? "-" : isoDateRanges(src.used)) + "</td><td>" +
                   (src.replaced.empty() ? "-" : isoDateRanges(src.replaced)) + "</td><td>" +
                   (src.rerun ? pageText(src.folder) : std::string("-")) + "</td></tr>\n";
    }
    sources += "</tbody>\n</table>\n";
    if (season.sources.size() > 1)
        sources += "<p class=\"note\">Where the runs overlap, the later run's days are taken. The diversions to date "
                   "continue across the join: each run counts its own from its first day, and a later run's are added "
                   "to the season's on the day before it began.</p>\n";
    sources += "</section>\n";
    // The link to the overdrawn accounts sits inside the paragraph on canals.html, so a season
    // without records has neither.
    std::string canalsLink = season.records.empty() ? "" : "<p><a href=\"canals.html\">Each canal's season</a>" +
                                                               std::string(overdrawn.empty() ? "" : " &middot; <a href=\"#overdrawn\">" +
                                                                   std::to_string(overdrawn.size()) + " overdrawn storage account" +
                                                                   (overdrawn.size() == 1 ? "" : "s") + "</a>") + "</p>\n";

    // The first and last entries are taken as the period, so season.days must be in ascending
    // order.
    std::string period = season.days.empty() ? "" : isoDate(season.days.front()) + " to " + isoDate(season.days.back());
    // The body was built first because the charts and lists fill it step by step, but the links
    // and the table of runs are placed ahead of it. The sorting script goes in only with a re-run,
    // since the one sortable table is that of rightsTable.
    return pageHead("Water District 17 - a season at a glance") + "<h1>ULMAR RIVER flow accounts: " +
           htmlEscape(period) + "</h1>\n<p>" + std::to_string(season.days.size()) +
           (season.sources.size() > 1 ? " days accounted in " + std::to_string(season.sources.size()) + " results files"
                                      : std::string(" days accounted in the results file")) +
           (season.rerun ? ", every run re-run." : ".") + "</p>\n" + canalsLink + sources + body +
           (season.rerun ? sortScript : "") + "</body>\n</html>\n";
}

namespace {

// Opens the document up to the body tag; the caller closes body and html. The style sheet holds
// things the charts depend on: the height of the compact view's rectangles and the width of the
// transparent step lines. The left-aligned sixth column suits the names in rightsTable, so moving
// that column needs a change here. When printed, the folded reach charts are left out and the
// scrolling tables open to full length.
std::string pageHead(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>" + htmlEscape(title) + "</title>\n<style>\n"
           "body{font-family:sans-serif;margin:24px;color:#222;max-width:1120px}\n"
           "h1{font-size:22px}h2{font-size:16px;margin:24px 0 4px}\n"
           ".chart{width:100%;height:auto;display:block}\n"
           ".legend{list-style:none;padding:0;margin:4px 0 0 90px;font-size:13px}\n"
           ".legend li{display:inline-block;margin-right:16px}\n"
           "table{border-collapse:collapse;font-size:12px;margin:6px 0}.figure{overflow-x:auto}th,td{border:1px solid #ccc;padding:2px 6px;"
           "text-align:right;white-space:nowrap}th{background:#eee;white-space:normal}td:nth-child(6){text-align:left}\n"
           "h3{font-size:14px;margin:14px 0 2px}.note{font-size:13px;color:#555}\n"
           ".canals{columns:4;font-size:13px}\n"
           ".scroll{max-height:320px;overflow-y:auto;display:inline-block;border:1px solid #ddd}"
           ".scroll.tall{max-height:640px;display:block}thead th{position:sticky;top:0}\n"
           ".swatch{display:inline-block;width:14px;height:4px;margin-right:6px;vertical-align:middle}"
           ".swatch.wide{height:12px;width:22px;border:1px solid #bbb}\n"
           "svg.cut-overview rect{height:14px}line.step{stroke:transparent;stroke-width:10px}details.reach{margin:4px 0}details.reach summary{cursor:pointer;font-size:14px}.overdrawn{color:#a00}\n"
           "@media print{details.reach{display:none}.scroll{max-height:none;overflow:visible}}\n"
           "</style>\n</head>\n<body>\n";
}

}  // namespace

std::string canalsPage(const Season& season) {
    // Holds pointers into season.records, valid as long as that vector is unchanged. Records with
    // fewer than five values are passed over here, so the code below can read the third and fourth
    // without a test.
    std::map<int, std::map<int, const ResultRecord*>> byCanal;  // number -> date key -> D record
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::DiversionResult::type && r.value.size() >= 5) byCanal[r.id][r.dateKey] = &r;
    std::map<int, Overdrawn> overdrawn;
    for (const Overdrawn& o : overdrawnAccounts(season)) overdrawn[o.divNumber] = o;
    std::map<int, int> dayIndex;
    for (std::size_t i = 0; i < season.days.size(); ++i) dayIndex[season.days[i]] = static_cast<int>(i);
    std::string index = "<ul class=\"canals\">\n", body;
    for (const auto& [number, days] : byCanal) {
        auto n = season.divName.find(number);
        const std::string name = (n == season.divName.end() || n->second.empty() ? "" : n->second + " ") + "(" +
                                 std::to_string(number) + ")";
        const auto over = overdrawn.find(number);
        // The link and the anchor of the canal's section are both made from the number, since
        // names may be missing or repeated.
        index += "<li><a href=\"#canal-" + std::to_string(number) + "\">" + htmlEscape(name) + "</a>" +
                 (over == overdrawn.end() ? "" : " <strong class=\"overdrawn\">overdrawn</strong>") + "</li>\n";
        // The same colour for each kind of figure in every canal's chart.
        Series diverted{"diverted to date", {}, palette[0]}, allowed{"its rights in priority to date", {}, palette[1]},
            used{"storage used to date", {}, palette[2]}, remaining{"storage remaining", {}, palette[3]};
        // Without entitlements, as the map has them, the line, its legend entry and the phrase in
        // the summary are all left out, so that no zero is shown in their place.
        const auto entitled = season.divEntitled.find(number);
        double sum = 0;
        for (const auto& [key, r] : days) {
            const int d = dayIndex[key];
            diverted.byDay[d] = r->seasonDiverted;
            used.byDay[d] = r->value[2];
            remaining.byDay[d] = r->value[3];
            if (entitled != season.divEntitled.end()) {
                auto e = entitled->second.find(key);
                // The daily amounts are added up so that they can be set against the diverted
                // figure, which also runs to date. A day without an entry adds nothing but is
                // still drawn: 10, none and 5 give 10, 10 and 15.
                sum += e == entitled->second.end() ? 0 : e->second;
                allowed.byDay[d] = sum;
            }
        }
        // Safe to read without a test for empty, as a canal is in the map only once a record of it
        // was stored; the last key is its latest date.
        const ResultRecord& last = *days.rbegin()->second;
        std::string summary = "<p>To " + isoDate(days.rbegin()->first) + ": diverted " + oneDecimal(last.seasonDiverted) +
                              " AF in the season";
        if (entitled != season.divEntitled.end()) summary += " against " + oneDecimal(sum) + " AF that its rights in priority allowed";
        summary += "; storage used " + oneDecimal(last.value[2]) + " AF, storage remaining " + oneDecimal(last.value[3]) + " AF.</p>\n";
        if (over != overdrawn.end())
            summary += "<p class=\"overdrawn\"><strong>Overdrawn</strong>: storage remaining below zero on " +
                       std::to_string(over->second.days) + " day" + (over->second.days == 1 ? "" : "s") + " (" +
                       isoDate(over->second.first) + " to " + isoDate(over->second.last) + "), lowest " +
                       oneDecimal(over->second.lowest) + " AF on " + isoDate(over->second.lowestDay) + ".</p>\n";
        std::vector<Series> series{diverted};
        if (entitled != season.divEntitled.end()) series.push_back(allowed);
        series.push_back(used);
        series.push_back(remaining);
        // Hover is switched off: with it, each canal's chart would carry one more rectangle for
        // every day of the season.
        std::string chart = lineChart("canal-chart-" + std::to_string(number), "Canal " + name, "Volume (AF)", season.days,
                                      series, {}, false);
        // The chart's section, headed by the canal, anchored by its number.
        body += "<div id=\"canal-" + std::to_string(number) + "\">\n" + chart + summary + "</div>\n";
    }
    index += "</ul>\n";
    const std::string overdrawnNote =
        overdrawn.empty() ? ""
                          : "<p class=\"overdrawn\"><strong>" + std::to_string(overdrawn.size()) +
                                " overdrawn storage account" + (overdrawn.size() == 1 ? "" : "s") +
                                "</strong> (storage remaining below zero): marked in the list.</p>\n";
    return pageHead("Water District 17 - each canal's season") +
           "<h1>Each canal's season</h1>\n<p><a href=\"season.html\">Back to the season</a>. Diverted to date in the "
           "season" +
           std::string(season.sources.size() > 1 ? " (continued across the runs joined)" : "") +
           (season.rerun ? " against what the canal's rights in priority allowed (from the re-run of the accounting)"
                         : "") +
           ", and storage used against storage remaining.</p>\n" + overdrawnNote + index + body + "</body>\n</html>\n";
}

std::string rightsCsv(const Season& season) {
    // The storage used is the text as the record holds it, while the season's diversion is a
    // computed number and is formatted here. Later records overwrite earlier ones, so the last one
    // counts.
    std::map<int, std::pair<std::string, std::string>> last;  // diversion -> diverted in the season, storage used
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::DiversionResult::type && r.text.size() >= 5)
            last[r.id] = {oneDecimal(r.seasonDiverted), r.text[2]};
    std::string out = "right,priority_date,amount_cfs,type,diversion,name,reach,days_in_season,full_days,part_days,"
                      "none_days,asked_nothing_days,first_short,last_short,taken_af,allowed_af,diverted_to_date_af,"
                      "storage_used_to_date_af\n";
    // The type is written as its number, not as the word of the page's table. A right that was
    // never short has empty date fields, where the page shows a dash.
    for (const RightSeason& x : season.rights) {
        auto name = season.divName.find(x.divNumber);
        const std::string n = tools::csvField(name == season.divName.end() ? "" : name->second);
        auto d = last.find(x.divNumber);
        // Each row must have the 18 fields of the heading. When the diversion has no record, the
        // lone comma at the end stands for two empty fields.
        out += std::to_string(x.right) + "," + isoPriority(x.date) + "," + tools::fixed(x.amount, 2) + "," +
               std::to_string(x.type) + "," + std::to_string(x.divNumber) + "," + n + "," + std::to_string(x.reach) + "," +
               std::to_string(x.daysInSeason) + "," + std::to_string(x.fullDays) + "," + std::to_string(x.partDays) + "," +
               std::to_string(x.nothingDays) + "," + std::to_string(x.notAskingDays) + "," +
               (x.firstShort ? isoDate(x.firstShort) : "") + "," +
               (x.lastShort ? isoDate(x.lastShort) : "") + "," + oneDecimal(x.takenAf) + "," + oneDecimal(x.entitledAf) + "," +
               (d == last.end() ? "," : d->second.first + "," + d->second.second) + "\n";
    }
    return out;
}

}  // namespace view
