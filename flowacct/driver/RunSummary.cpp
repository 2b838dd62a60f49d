/*
 * Turns the record of a run into short lines for the operator, and gathers day by day which
 * storage accounts fell below 0. noteOverdrawn keeps one entry for each overdrawn diversion;
 * runSummary reads such entries together with the state, the input files, the console's answers
 * and the repair count. A part of the record that is null or empty adds no line, except that the
 * files written are told even when there are none.
 */
#include "flowacct/driver/RunSummary.h"

#include <algorithm>
#include <cstdio>

namespace flowacct {

namespace {

// 2011-07-17 (2011198): a date key as a person reads it, the key beside it.
std::string dated(int key) {
    const int year = key / 1000;
    int day = key % 1000;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // Whole months are taken off until the rest fits in one: 2012060 leaves 29 after January and
    // stays in the leap year's February. The bound on month is tested first, so lengths is not
    // read past December.
    while (month < 12 && day > lengths[month] + (month == 1 && network::isLeapYear(year))) {
        day -= lengths[month] + (month == 1 && network::isLeapYear(year));
        ++month;
    }
    // A key that makes no date is shown as the bare number: key 0 has year 0, and 2011366 uses up
    // twelve months with 1 day left over.
    if (year < 1 || year > 9999 || day < 1 || month == 12) return std::to_string(key);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d (%d)", year, month + 1, day, key);
    return buf;
}

// An answer as typed, quoted, with anything that is not printable shown as '?'.
std::string quotedAnswer(const std::string& text) {
    std::string out = "'";
    // As an unsigned char, a byte above 0x7f cannot compare as negative, so the upper test catches
    // it.
    for (unsigned char c : text) out += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
    return out + "'";
}

// The Y/N answers taken as no that were not an upper-case N (an empty line, a lower-case or
// indented letter, the end of the answers): "answer line 1, 'y', was taken as no".
std::string answersTakenAsNo(const std::vector<platform::Console::Answer>* answers) {
    if (!answers) return "";
    std::vector<std::string> said;
    for (const platform::Console::Answer& a : *answers) {
        if (a.question.find("Y/N") == std::string::npos) continue;
        // Only the first character counts: 'Yes' passes as a Y, ' Y' is reported, and an empty
        // line matches neither letter.
        const char c = a.text.empty() ? '\0' : a.text[0];
        if (c == 'Y' || c == 'N') continue;
        said.push_back(a.line == 0 ? std::string("the end of the answers") : "answer line " + std::to_string(a.line) + ", " + quotedAnswer(a.text) + ",");
    }
    if (said.empty()) return "";
    std::string out;
    for (std::size_t k = 0; k < said.size(); ++k) out += (k == 0 ? "" : k + 1 == said.size() ? " and " : ", ") + said[k];
    if (out.back() == ',') out.pop_back();
    return out + (said.size() == 1 ? " was" : " were") + " taken as no: only an upper-case Y is yes";
}

std::string joined(const std::vector<std::string>& parts, const char* between, const char* last) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k)
        out += (k == 0 ? "" : k + 1 == parts.size() ? last : between) + parts[k];
    return out;
}

}  // namespace

// Eight lines at most can come out: totals or answers, empty files, days, repairs, short lines,
// overdrawn accounts, files written, pointer. Telling only the first short line and the first
// overdrawn account in full, the others as a count, keeps that bound.
std::vector<std::string> runSummary(const std::string& program, const RunRecord& run) {
    std::vector<std::string> lines;
    auto say = [&](const std::string& text) { lines.push_back(program + ": " + text); };
    const network::State* s = run.state;
    bool emptyRead = false;
    // The totals are known once the day loop has begun (the carried-over files are read last).
    const std::string asNo = answersTakenAsNo(run.answers);
    if (s && run.inputs && s->day >= 1) {
        const bool canal = s->readCanalTotals, system = s->readSystemTotals;
        const std::string because = asNo.empty() ? "" : " (" + asNo + ")";
        if (canal && system)
            say("totals from the season files FLOCAN.IND and FLOSYS.IND" + because);
        else if (!canal && !system)
            say("totals carried over from FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM" + because);
        else if (canal)
            say("diversion totals from FLOCAN.IND, reservoir system totals carried over from FLOWAC.ALM" + because);
        else
            say("reservoir system totals from FLOSYS.IND, diversion totals carried over from FLOWAC.ALD and FLOWAC.ALR" +
                because);
        // An empty file gives nothing to read: every total it carries starts at 0.
        auto empty = [](platform::InputFile& f) { return f.lineNo() == 0 && f.atEnd(); };
        // A carried-over file is looked at only when its season file was not read. One read to its
        // end is not empty, hence the test for no line read.
        std::vector<std::string> empties;
        if (!canal && empty(run.inputs->ald)) empties.push_back("FLOWAC.ALD is empty: every diversion's totals start at 0");
        if (!canal && empty(run.inputs->alr)) empties.push_back("FLOWAC.ALR is empty: every reservoir's evaporation to date starts at 0");
        if (!system && empty(run.inputs->alm)) empties.push_back("FLOWAC.ALM is empty: the storage rights' and year-to-date totals start at 0");
        if (!empties.empty()) {
            say(joined(empties, "; ", "; "));
            emptyRead = true;
        }
    } else if (!asNo.empty()) {
        say(asNo);
    }
    if (s) {
        // After a full period s->day is past lastDay; at a stop it is the unfinished day. With
        // lastDay 10, day 11 gives 6 days accounted (5 to 10) and day 8 gives 3 (5 to 7).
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
    if (run.shortLineCount > 0 && !run.shortLines.empty()) {
        const records::Problem& p = run.shortLines.front();
        const int more = run.shortLineCount - 1;
        say(p.file + " line " + std::to_string(p.line) + " is " + std::to_string(p.count) + " columns, its record " +
            std::to_string(p.expectedCount) + ": " + (p.expected.empty() ? std::string("the columns missing") : p.expected) +
            " read as blanks" +
            (more > 0 ? "; " + std::to_string(more) + " more daily " + (more == 1 ? "line" : "lines") + " read short" : ""));
    }
    if (!run.overdrawn.empty()) {
        const Overdrawn& o = run.overdrawn.front();
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.1f", static_cast<double>(o.last));
        std::string name = s ? s->divName(o.diversion) : std::string();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        const std::size_t more = run.overdrawn.size() - 1;
        say("storage overdrawn (a negative storage remaining in FLOWAC.NAL): " + name + " (" +
            std::to_string(s ? s->divNumber(o.diversion) : 0) + ") " + amount + " AF on " + dated(o.lastDate) +
            ", below 0 on " + std::to_string(o.days) + (o.days == 1 ? " day" : " days") + " from " + dated(o.firstDate) +
            (more > 0 ? "; " + std::to_string(more) + " more " + (more == 1 ? "account" : "accounts") : ""));
    }
    say(run.written.empty() ? "no file written" : "wrote " + joined(run.written, ", ", " and "));
    // (an overdrawn account the checker warns of whatever the answers: the pointer stays as it was)
    const bool more = run.shortLineCount > 0 || !asNo.empty() || (!run.overdrawn.empty() && run.repairs <= 0 && !emptyRead);
    // Repairs or empty files get the plain command, also beside overdrawn accounts. A short line,
    // an answer taken as no, or overdrawn accounts alone get the one with --answers.
    if ((run.repairs > 0 || emptyRead) && !more)
        say("flowac-check lists each repaired value and empty file read, with its file and line");
    else if (more || run.repairs > 0 || emptyRead)
        say("flowac-check --answers FILE lists each of these, with its file and line");
    return lines;
}

// Call it once for each accounted day, before s.day moves on: a second call on the same day would
// count that day twice. Entries stay sorted by diversion, and an account that recovers keeps the
// figures of its last day below 0.
void noteOverdrawn(const network::State& s, std::vector<Overdrawn>& into) {
    const int n = std::min(s.control.diversionCount, s.profile->diversions);
    for (int d = 1; d <= n; ++d) {
        const float left = s.divStorageRemaining(d);
        // The negated comparison skips a NaN as well.
        if (!(left <= -0.05f)) continue;  // what the results file shows as negative (F10.1)
        auto it = into.begin();
        while (it != into.end() && it->diversion < d) ++it;
        // A new entry starts at 0 days with today as its first date; the lines after it count
        // today in, as for an old entry.
        if (it == into.end() || it->diversion != d) it = into.insert(it, Overdrawn{d, 0, s.dateKey(s.day), 0, 0});
        ++it->days;
        it->lastDate = s.dateKey(s.day);
        it->last = left;
    }
}

}  // namespace flowacct
