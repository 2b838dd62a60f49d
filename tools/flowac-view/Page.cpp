// The season's charts as one self-contained page: inline SVG line charts, no script, no
// reference to anything outside the page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "Season.h"
#include "formats/flow/Results.h"

namespace view {

namespace {

struct Series {
    std::string name;
    std::map<int, double> byDay;  // index into season.days -> value
};

const char* const palette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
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

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A tick value as a label: whole numbers with thousands separated, else one decimal.
std::string tickLabel(double v) {
    if (std::fabs(v - std::round(v)) > 1e-9) return num(v);
    long long n = std::llround(v);
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

// Round steps for an axis from lo to hi with about `want` intervals.
double niceStep(double span, int want) {
    double raw = span / want;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10 * mag;
}

const char* const monthName[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string lineChart(const std::string& id, const std::string& title, const std::string& unit,
                      const std::vector<int>& days, const std::vector<Series>& series) {
    const double W = 960, H = 360, left = 90, right = 20, top = 20, bottom = 60;
    const double pw = W - left - right, ph = H - top - bottom;
    double lo = 0, hi = 0;
    bool any = false;
    for (const Series& s : series)
        for (const auto& [d, v] : s.byDay) {
            if (!any) lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
    lo = std::min(lo, 0.0);
    if (hi <= lo) hi = lo + 1;
    double step = niceStep(hi - lo, 6);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    int n = static_cast<int>(days.size());
    auto xOf = [&](int i) { return left + (n <= 1 ? pw / 2 : pw * i / (n - 1)); };
    auto yOf = [&](double v) { return top + ph * (hi - v) / (hi - lo); };

    std::string svg = "<svg id=\"" + id + "\" class=\"chart\" viewBox=\"0 0 " +
                      num(W) + " " + num(H) + "\" role=\"img\" aria-labelledby=\"" + id + "-title\">\n";
    svg += "<title id=\"" + id + "-title\">" + escape(title) + "</title>\n";
    svg += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(pw) + "\" height=\"" + num(ph) +
           "\" fill=\"#fafafa\" stroke=\"#999\"/>\n";
    // y axis: grid lines, values and the unit.
    svg += "<g class=\"y-axis\" font-size=\"12\" text-anchor=\"end\">\n";
    for (double v = lo; v <= hi + step / 2; v += step) {
        double y = yOf(v);
        svg += "<line x1=\"" + num(left) + "\" x2=\"" + num(left + pw) + "\" y1=\"" + num(y) + "\" y2=\"" + num(y) +
               "\" stroke=\"#ddd\"/><text x=\"" + num(left - 6) + "\" y=\"" + num(y + 4) + "\">" + tickLabel(v) +
               "</text>\n";
    }
    svg += "<text class=\"axis-label\" transform=\"translate(18," + num(top + ph / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">" + escape(unit) + "</text>\n</g>\n";
    // x axis: the first day of each month, the year on January and on the first tick.
    svg += "<g class=\"x-axis\" font-size=\"12\" text-anchor=\"middle\">\n";
    int ticks = 0;
    for (int i = 0; i < n; ++i) {
        std::string iso = isoDate(days[static_cast<std::size_t>(i)]);
        bool first = i == 0 && n < 40;
        if (iso.size() != 10 || (iso.substr(8) != "01" && !first)) continue;
        int month = std::stoi(iso.substr(5, 2));
        std::string label = monthName[month - 1];
        if (month == 1 || ticks == 0) label += " " + iso.substr(0, 4);
        if (iso.substr(8) != "01") label = iso.substr(5);
        double x = xOf(i);
        svg += "<line x1=\"" + num(x) + "\" x2=\"" + num(x) + "\" y1=\"" + num(top) + "\" y2=\"" + num(top + ph + 5) +
               "\" stroke=\"#ddd\"/><text x=\"" + num(x) + "\" y=\"" + num(top + ph + 20) + "\">" + label + "</text>\n";
        ++ticks;
    }
    svg += "<text class=\"axis-label\" x=\"" + num(left + pw / 2) + "\" y=\"" + num(H - 12) +
           "\" font-size=\"13\">Date</text>\n</g>\n";
    // The lines.
    for (std::size_t k = 0; k < series.size(); ++k) {
        std::string points;
        for (const auto& [d, v] : series[k].byDay) points += num(xOf(d)) + "," + num(yOf(v)) + " ";
        svg += "<polyline class=\"series\" fill=\"none\" stroke-width=\"2\" stroke=\"" +
               std::string(palette[k % 10]) + "\" points=\"" + points + "\"><title>" + escape(series[k].name) +
               "</title></polyline>\n";
    }
    svg += "</svg>\n";
    // The legend, as HTML below the chart so that long names wrap.
    std::string legend = "<ul class=\"legend\">";
    for (std::size_t k = 0; k < series.size(); ++k)
        legend += "<li><span class=\"swatch\" style=\"background:" + std::string(palette[k % 10]) + "\"></span>" +
                  escape(series[k].name) + "</li>";
    legend += "</ul>\n";
    return "<section class=\"figure\">\n<h2>" + escape(title) + "</h2>\n" + svg + legend + "</section>\n";
}

}  // namespace

std::string seasonPage(const Season& season, std::vector<int> reaches) {
    std::map<int, int> dayIndex;
    for (std::size_t i = 0; i < season.days.size(); ++i) dayIndex[season.days[i]] = static_cast<int>(i);
    auto reachOf = [&](int gauge) {
        auto it = season.reachOfGauge.find(gauge);
        return it == season.reachOfGauge.end() ? 0 : it->second;
    };
    std::set<int> present;
    for (const ResultRecord& r : season.records)
        if (r.type == formats::flow::ReachResult::type) present.insert(reachOf(r.id));
    if (reaches.empty()) {
        int lowest = season.lowestReach ? season.lowestReach : (present.empty() ? 0 : *present.rbegin());
        if (lowest) reaches.push_back(lowest);
        if (present.count(10) && lowest != 10) reaches.push_back(10);
    }
    auto nameOf = [](const std::map<int, std::string>& names, int key, const std::string& fallback) {
        auto it = names.find(key);
        return it == names.end() || it->second.empty() ? fallback : it->second;
    };

    std::string body;
    int chart = 0;
    for (int reach : reaches) {
        Series natural{"natural flow", {}}, actual{"actual flow", {}};
        for (const ResultRecord& r : season.records)
            if (r.type == formats::flow::ReachResult::type && reachOf(r.id) == reach) {
                natural.byDay[dayIndex[r.dateKey]] = r.value[0];
                actual.byDay[dayIndex[r.dateKey]] = r.value[1];
            }
        std::string name = nameOf(season.reachName, reach, "");
        body += lineChart("chart-" + std::to_string(++chart),
                          "Natural and actual flow at reach " + std::to_string(reach) + (name.empty() ? "" : " " + name),
                          "Flow (cfs)", season.days, {natural, actual});
    }
    // Storage rights and the early-season fill, from the system records.
    std::vector<Series> rights(7);
    for (int k = 0; k < 7; ++k) rights[static_cast<std::size_t>(k)].name = "storage right " + std::to_string(k + 1);
    Series fill{"early-season fill", {}};
    for (const ResultRecord& r : season.records) {
        if (r.type != formats::flow::SystemResult::type) continue;
        int d = dayIndex[r.dateKey];
        if (r.id == formats::flow::SystemResult::storageRights1to5)
            for (int k = 0; k < 5; ++k) rights[static_cast<std::size_t>(k)].byDay[d] = r.value[static_cast<std::size_t>(k)];
        if (r.id == formats::flow::SystemResult::storageRights6and7)
            for (std::size_t k = 0; k < r.value.size(); ++k) rights[5 + k].byDay[d] = r.value[k];
        if (r.id == formats::flow::SystemResult::yearTotals) fill.byDay[d] = r.value[4];
    }
    while (!rights.empty() && rights.back().byDay.empty()) rights.pop_back();
    rights.push_back(fill);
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
    for (auto& [id, s] : contents) reservoirs.push_back(s);
    body += lineChart("chart-" + std::to_string(++chart), "Reservoir contents", "Content (AF)", season.days, reservoirs);
    // The ten canals with the most storage used: their storage remaining.
    std::map<int, double> used;
    for (const ResultRecord& r : season.records)
        if (r.type == 'D') used[r.id] = std::max(used[r.id], r.value[2]);
    std::vector<std::pair<double, int>> ranked;
    for (auto& [id, u] : used)
        if (u > 0) ranked.push_back({-u, id});
    std::sort(ranked.begin(), ranked.end());
    if (ranked.size() > 10) ranked.resize(10);
    std::vector<Series> canals;
    for (auto& [u, id] : ranked) {
        Series s{nameOf(season.divName, id, "") , {}};
        s.name = (s.name.empty() ? "" : s.name + " ") + "(" + std::to_string(id) + ")";
        for (const ResultRecord& r : season.records)
            if (r.type == 'D' && r.id == id) s.byDay[dayIndex[r.dateKey]] = r.value[3];
        canals.push_back(s);
    }
    body += lineChart("chart-" + std::to_string(++chart),
                      "Storage remaining of the ten canals with the most storage used", "Storage remaining (AF)",
                      season.days, canals);

    std::string period = season.days.empty() ? "" : isoDate(season.days.front()) + " to " + isoDate(season.days.back());
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Water District 17 - a season at a glance</title>\n<style>\n"
           "body{font-family:sans-serif;margin:24px;color:#222;max-width:1000px}\n"
           "h1{font-size:22px}h2{font-size:16px;margin:24px 0 4px}\n"
           ".chart{width:100%;height:auto;display:block}\n"
           ".legend{list-style:none;padding:0;margin:4px 0 0 90px;font-size:13px}\n"
           ".legend li{display:inline-block;margin-right:16px}\n"
           ".swatch{display:inline-block;width:14px;height:4px;margin-right:6px;vertical-align:middle}\n"
           "</style>\n</head>\n<body>\n<h1>ULMAR RIVER flow accounts: " +
           escape(period) + "</h1>\n<p>" + std::to_string(season.days.size()) +
           " days accounted in the results file.</p>\n" + body + "</body>\n</html>\n";
}

}  // namespace view
