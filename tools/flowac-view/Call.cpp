// The day's call: each reach's priority date served and every right in priority order with
// what it got that day and its state, as a printable page and as a CSV file. It is what the
// watermaster sends to the canal companies in the morning.
#include <string>

#include "Dates.h"
#include "Season.h"
#include "Text.h"

namespace view {

namespace {

using tools::csvField;
using tools::htmlEscape;
using tools::oneDecimal;

// A key without an entry gives an empty name, not an error, so a right whose diversion has no name
// still gets its row, with an empty cell. find leaves the map as it is; operator[] could not be
// used on a const map.
std::string nameOf(const std::map<int, std::string>& names, int key) {
    auto it = names.find(key);
    return it == names.end() ? std::string() : it->second;
}

// The priority date served on a reach on the day of the call: an ISO date, or "no cut".
std::string servedOn(const Season& season, int reach) {
    // Three outcomes: a reach with no entry for the day gives an empty text, an entry whose cut
    // flag is false gives "no cut" whatever date it holds, and otherwise the date itself. The
    // empty text keeps "nothing known" apart from "no cut" in both the CSV and the page.
    auto at = season.callReaches.find(reach);
    if (at == season.callReaches.end()) return "";
    return at->second.cut ? isoPriority(at->second.date) : "no cut";
}

// Zero is a canal's right, a negative number an operational one, and a positive number is kept in
// the word: type 3 gives "storage 3".
std::string typeWord(int type) {
    return type == 0 ? "canal" : type < 0 ? "operational" : "storage " + std::to_string(type);
}

// Where the day's figures came from: its results file and the run re-run.
const Source* sourceOfCall(const Season& season) {
    // A call day that dayFrom does not hold falls back to the last source, and to a null pointer
    // when there are no sources, which callPage tests before it writes the line on the source.
    auto from = season.dayFrom.find(season.callDay);
    if (from == season.dayFrom.end()) return season.sources.empty() ? nullptr : &season.sources.back();
    // dayFrom holds an index into sources and it is used unchecked, so it must stay below the
    // number of sources. The pointer refers to the season's own vector and holds only while that
    // vector is unchanged.
    return &season.sources[static_cast<std::size_t>(from->second)];
}

}  // namespace

// Rows follow the order of season.call; nothing is sorted here. The amount has two decimals, the
// flows asked and taken one. The last column is looked up by the right's reach, so rights of one
// reach repeat the same served date.
std::string callCsv(const Season& season) {
    std::string out =
        "date,right,priority_date,diversion,name,reach,type,amount_cfs,asked_cfs,taken_cfs,status,reach_served\n";
    const std::string date = isoDate(season.callDay);
    for (const CallRight& r : season.call)
        out += date + "," + std::to_string(r.right) + "," + isoPriority(r.date) + "," + std::to_string(r.divNumber) +
               "," + csvField(nameOf(season.divName, r.divNumber)) + "," + std::to_string(r.reach) + "," +
               typeWord(r.type) + "," + tools::fixed(r.amount, 2) + "," + oneDecimal(r.asked) + "," +
               oneDecimal(r.taken) + "," + stateWord(r.state) + "," + servedOn(season, r.reach) + "\n";
    return out;
}

std::string callPage(const Season& season) {
    const std::string day = isoDate(season.callDay) + " (" + std::to_string(season.callDay) + ")";
    const Source* src = sourceOfCall(season);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Water District 17 - the call of " +
        isoDate(season.callDay) +
        "</title>\n<style>\n"
        "body{font-family:sans-serif;margin:24px;color:#000;max-width:1000px}h1{font-size:20px}h2{font-size:15px;margin:18px 0 4px}\n"
        "table{border-collapse:collapse;font-size:12px}th,td{border:1px solid #999;padding:2px 6px;text-align:right}"
        "th{background:#eee}td.text{text-align:left}\n"
        "tr.cut td{background:#f6d5d5}tr.part-supplied td{background:#fbe9c6}tr.out-of-season td{color:#666}\n"
        "p.note{font-size:12px}\n"
        "@media print{body{margin:0}thead{display:table-header-group}tr{page-break-inside:avoid}}\n"
        "</style>\n</head>\n<body>\n<h1>ULMAR RIVER: the call of " +
        htmlEscape(day) + "</h1>\n";
    // The file and folder names go through validText before they are escaped, since the page
    // declares itself UTF-8 and a path may hold other bytes. The folder is named only for a source
    // that was re-run.
    if (src)
        page += "<p>From " + htmlEscape(validText(src->file)) + (src->rerun ? ", its run re-run from " +
                                                                              htmlEscape(validText(src->folder)) : "") +
                ".</p>\n";
    page += "<h2>The priority date served on each reach</h2>\n<table class=\"reaches\">\n<thead><tr><th>Reach</th>"
            "<th>Name</th><th>Priority date served</th></tr></thead>\n<tbody>\n";
    // servedOn finds each of these reaches, as the loop runs over the same map, so a cell here
    // holds a date or "no cut".
    for (const auto& [reach, r] : season.callReaches)
        page += "<tr><td>" + std::to_string(reach) + "</td><td class=\"text\">" +
                htmlEscape(nameOf(season.reachName, reach)) + "</td><td>" + servedOn(season, reach) + "</td></tr>\n";
    page += "</tbody>\n</table>\n<h2>The rights in priority order</h2>\n<table class=\"call\">\n<thead><tr><th>Right</th>"
            "<th>Priority</th><th>Diversion</th><th>Name</th><th>Reach</th><th>Type</th><th>Amount (cfs)</th>"
            "<th>Took (cfs)</th><th>Status</th></tr></thead>\n<tbody>\n";
    for (const CallRight& r : season.call) {
        // The state's word serves twice: as shown in the last cell, and as the row's class with
        // spaces turned to hyphens, because a class attribute splits at spaces. "out of season"
        // becomes out-of-season, which the style rules above name; a changed word needs its rule
        // changed too.
        std::string word = stateWord(r.state), css = word;
        for (char& c : css)
            if (c == ' ') c = '-';
        page += "<tr class=\"" + css + "\"><td>" + std::to_string(r.right) + "</td><td>" + isoPriority(r.date) +
                "</td><td>" + std::to_string(r.divNumber) + "</td><td class=\"text\">" +
                htmlEscape(nameOf(season.divName, r.divNumber)) + "</td><td>" + std::to_string(r.reach) + "</td><td>" +
                typeWord(r.type) + "</td><td>" + oneDecimal(r.amount) + "</td><td>" + oneDecimal(r.taken) +
                "</td><td class=\"text\">" + word + "</td></tr>\n";
    }
    // This note explains the state words to the reader of the printed page. It is plain text apart
    // from the code that decides the states, so a change to those rules has to be carried over
    // here by hand.
    page += "</tbody>\n</table>\n<p class=\"note\">In priority: the right took all it asked for that day (or asked for "
            "nothing, its canal needing no more or its own volume used up, while its priority date was served on its "
            "reach). Part-supplied: it asked for water and took part of it. Cut: it asked for water and took none, or "
            "asked for nothing while its reach served only rights senior to it. Out of season: its season does not "
            "hold the day. Took: the natural flow it took, in cfs.</p>\n</body>\n</html>\n";
    return page;
}

}  // namespace view
