#include "flowacct/driver/RunSummary.h"

namespace flowacct {

namespace {

std::string joined(const std::vector<std::string>& parts, const char* between, const char* last) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k)
        out += (k == 0 ? "" : k + 1 == parts.size() ? last : between) + parts[k];
    return out;
}

}  // namespace

std::vector<std::string> runSummary(const std::string& program, const RunRecord& run) {
    std::vector<std::string> lines;
    auto say = [&](const std::string& text) { lines.push_back(program + ": " + text); };
    const network::State* s = run.state;
    bool emptyRead = false;
    // The totals are known once the day loop has begun (the carried-over files are read last).
    if (s && run.inputs && s->day >= 1) {
        const bool canal = s->readCanalTotals, system = s->readSystemTotals;
        if (canal && system)
            say("totals from the season files FLOCAN.IND and FLOSYS.IND");
        else if (!canal && !system)
            say("totals carried over from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM");
        else if (canal)
            say("diversion totals from FLOCAN.IND, reservoir system totals carried over from FLOWAC.ALM");
        else
            say("reservoir system totals from FLOSYS.IND, diversion totals carried over from FLOWAC.ALD and FLOWAC.ALR");
        // An empty file gives nothing to read: every total it carries starts at 0.
        auto empty = [](platform::InputFile& f) { return f.lineNo() == 0 && f.atEnd(); };
        std::vector<std::string> empties;
        if (!canal && empty(run.inputs->ald)) empties.push_back("FLOWAC.ALD is empty: every diversion's totals start at 0");
        if (!canal && empty(run.inputs->alr)) empties.push_back("FLOWAC.ALR is empty: every reservoir's evaporation to date starts at 0");
        if (!system && empty(run.inputs->alm)) empties.push_back("FLOWAC.ALM is empty: the storage rights' and year-to-date totals start at 0");
        if (!empties.empty()) {
            say(joined(empties, "; ", "; "));
            emptyRead = true;
        }
    }
    if (s) {
        const int end = s->day > s->lastDay ? s->lastDay + 1 : s->day;  // the day not finished
        const int accounted = end > 5 ? end - 5 : 0;
        std::string days = accounted == 0 ? "no day accounted"
                           : std::to_string(accounted) + (accounted == 1 ? " day" : " days") + " accounted (" +
                                 std::to_string(s->dateKey(5)) + " to " + std::to_string(s->dateKey(4 + accounted)) + ")";
        if (s->day >= 1 && s->day <= s->lastDay) days += ", stopped on day " + std::to_string(s->dateKey(s->day));
        say(days);
    }
    if (run.repairs > 0)
        say(std::to_string(run.repairs) + (run.repairs == 1 ? " daily value" : " daily values") +
            " repaired, the report says which");
    say(run.written.empty() ? "no file written" : "wrote " + joined(run.written, ", ", " and "));
    if (run.repairs > 0 || emptyRead) say("flowac-check lists each repaired value and empty file read, with its file and line");
    return lines;
}

}  // namespace flowacct
