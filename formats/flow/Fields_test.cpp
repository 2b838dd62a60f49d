// Every named definition against its record's members: a record with a distinct value in each
// field is written by its table, and each value is read back from the columns its definition's
// name gives (as the archive and formats.py find them) and through the record's reader. The
// members are named here by their own identifiers, so a name paired with the wrong member, two
// names swapped or a name missing fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/flow/Inputs.h"
#include "formats/flow/ReportHeading.h"
#include "formats/flow/Results.h"
#include "formats/flow/Totals.h"
#include "formats/storal/Files.h"

namespace formats {
namespace {

// Splits at blanks, so a list of names gives one entry per name, in its order, and an empty text
// gives none.
std::vector<std::string> words(std::string_view s) {
    std::istringstream in{std::string(s)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Columns of value v (a run of A fields is one value): first, last, line.
records::Layout::Columns valueColumns(const records::Layout& layout, int v) {
    // Two counts run side by side: `field` is the number of edit fields passed, `v` the number of
    // values still to pass. In 2I10,I3,2X,4A4 the name is value 3: 2I10 leaves v 1 and field 2, I3
    // leaves v 0 and field 3, and the run 4A4, being one value, covers fields 3 to 6, which are
    // columns 26 to 41.
    int field = 0;
    for (const records::Item& it : layout) {
        // Skips such as 2X hold no value and have no field number, so neither count moves.
        if (!records::Layout::isField(it.edit)) continue;
        const int values = it.edit == records::Edit::A ? 1 : it.repeat;
        if (v < values) {
            records::Layout::Columns c = layout.columnsOf(field + v);
            if (it.edit == records::Edit::A) c.last = layout.columnsOf(field + it.repeat - 1).last;
            return c;
        }
        v -= values;
        field += it.repeat;
    }
    // A value number past the end of the layout has no columns to give.
    return {};
}

std::string trimmed(std::string s) {
    // For a text of blanks alone both searches find nothing: the first erase removes everything,
    // and npos + 1 wraps to 0, so the second works on an empty text and does nothing.
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The text of value `name` in the written lines, as a tool finds it by the definition.
std::string byName(const Definition& d, const std::string& lines, const std::string& name) {
    // The place of the name in the definition's list is the number of its value, so the list has
    // to follow the order of the layout's values.
    const std::vector<std::string> names = words(d.fields);
    const auto at = std::find(names.begin(), names.end(), name);
    // This reply matches no figure of a record, so a missing name fails the comparison in the test
    // instead of stopping it.
    if (at == names.end()) return "(no such name)";
    const records::Layout::Columns c = valueColumns(d.layout, static_cast<int>(at - names.begin()));
    std::istringstream in(lines);
    std::string line;
    // c.line counts from 0: one line is read for a value on the first line, two for one on the
    // second.
    for (int k = 0; k <= c.line; ++k) std::getline(in, line);
    // A line may end before the value's last column, and substr throws when its start lies past
    // the end; with the blanks added, a missing value reads as empty. Columns count from 1, so
    // columns 26 to 41 are substr(25, 16).
    line.resize(std::max<std::size_t>(line.size(), static_cast<std::size_t>(c.last)), ' ');
    return trimmed(line.substr(static_cast<std::size_t>(c.first - 1), static_cast<std::size_t>(c.last - c.first + 1)));
}

// A distinct value for entry k of a table, small enough for every field (the narrowest is F3.1).
template <class R>
R distinct() {
    R x{};
    // One counter serves the whole table and goes up before it is used, so the first entry gets 1.
    int k = 0;
    auto set = [&](const auto& e) {
        using E = std::remove_cvref_t<decltype(e)>;
        ++k;
        // A Letter entry gets no value but has used up its number: in a table of a number, a
        // letter and a date key, the two figures are 1 and 3.
        if constexpr (!std::is_same_v<E, Letter>) {
            auto& m = x.*e.member;
            using T = std::remove_cvref_t<decltype(m)>;
            // The member's type decides the form: the fourth entry of the diversion list is the
            // text N4, the second of the daily diversions the character c ('a' + 2). An array
            // starts at its entry's own number and moves k on by its length: four elements from 3
            // get 3 to 6, and the next entry gets 8.
            if constexpr (std::is_same_v<T, std::string>) m = "N" + std::to_string(k);
            else if constexpr (std::is_same_v<T, char>) m = static_cast<char>('a' + k);
            else if constexpr (fields::isArray<T>::value)
                for (auto& v : m) v = static_cast<typename T::value_type>(k++);
            else m = static_cast<T>(k);
        }
    };
    // std::apply takes the std::array of the run control record as well as a std::tuple, and the
    // fold over the comma runs from left to right, so the numbers follow the order of the table.
    std::apply([&](const auto&... e) { (set(e), ...); }, R::fields);
    return x;
}

// The text a member's value is expected as (numbers compared as numbers).
struct Expected {
    // `text` takes the record as a void pointer so that entries for unlike records have one type.
    // The pointer must be to the record type the entry was made for.
    std::string name;
    std::function<std::string(const void*)> text;
};
// The stream's default form, with six significant digits and no trailing zeros, gives 5 for an
// int, a float or a double of that value, so figures of different types compare as text.
std::string numberText(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}
// Brings a written figure to the form of numberText: "5." and "5.000" both give 5. A text with
// other characters, such as N4, stays as it is, and so does an empty one, since a blank field must
// not pass for 0.
std::string asRead(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.-+ ") != std::string::npos) return text;
    return numberText(std::strtod(text.c_str(), nullptr));
}
// The function keeps the member pointer and no record, so one entry serves both the record with
// distinct values and the one read back.
template <class R, class T>
Expected member(std::string name, T R::*m) {
    return {std::move(name), [m](const void* x) {
                const T& v = static_cast<const R*>(x)->*m;
                // A text read back is filled out with blanks to the width of its field, while the
                // one given is not, so both are compared trimmed.
                if constexpr (std::is_same_v<T, std::string>) return trimmed(v);
                else if constexpr (std::is_same_v<T, char>) return std::string(1, v);
                else return numberText(static_cast<double>(v));
            }};
}
// Element names are numbered from 1, so element 0 of `space` is space1; the definition has to name
// its values the same way.
template <class R, class T, std::size_t N>
std::vector<Expected> elements(const std::string& name, std::array<T, N> R::*m) {
    std::vector<Expected> out;
    for (std::size_t k = 0; k < N; ++k)
        out.push_back({name + std::to_string(k + 1),
                       [m, k](const void* x) { return numberText((static_cast<const R*>(x)->*m)[k]); }});
    return out;
}
// The record is not looked at here, so it is the comparison by columns that tests a letter; the
// one after reading back cannot fail on it.
Expected letter(std::string name, char c) {
    return {std::move(name), [c](const void*) { return std::string(1, c); }};
}
// The name and the member come from one token, so they cannot differ on this side of the
// comparison.
#define MEMBER(R, m) member(#m, &R::m)

struct Case {
    // The address is what tells definitions apart in the test's set of covered ones.
    const Definition* definition;
    std::vector<Expected> expected;  // every name of the definition, by the member it names
    std::string given;               // "name=figure ..." of the record with distinct values
    std::function<std::string()> line;  // that record written by its table
    // The written lines read by the record's reader, as "name=figure ..." (none: no reader)
    std::function<std::string(const std::string&)> readBack;
};

// One text for the whole record lets a single comparison show every wrong figure. The test builds
// its text from the columns in the same form, down to the blank after each figure.
std::string figures(const std::vector<Expected>& expected, const void* x) {
    std::string out;
    for (const Expected& e : expected) out += e.name + "=" + e.text(x) + " ";
    return out;
}

template <class R>
Case caseOf(const Definition& d, std::vector<Expected> expected) {
    // Holds its own copy of the list, because it is called after the parameter is gone.
    auto readBack = [expected](const std::string& text) {
        std::vector<std::string_view> lines;
        // The loop counts on a line end after the last line too: `at` then reaches the size of the
        // text, and no empty line is added.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(std::string_view(text).substr(at, end - at));
            at = end + 1;
        }
        const R back = lines.size() == 1 ? fromRecord<R>(records::Record::read(R::layout, lines[0]))
                                         : fromRecord<R>(records::Record::read(R::layout, lines));
        return figures(expected, &back);
    };
    // distinct gives the same values at each call, so the record that `line` writes later is the
    // one whose figures are kept in `given`.
    const R given = distinct<R>();
    return {&d, expected, figures(expected, &given), [] { return lineOf(distinct<R>()); }, readBack};
}

// Lets the entries of an array stand between single members, in the order in which the definition
// names them.
std::vector<Expected> operator+(std::vector<Expected> a, const std::vector<Expected>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Case> cases() {
    using namespace flow;
    using namespace storal;
    using RC = RunControlRecord;
    // These get the values 1 to 19. The last one shows the way onto the second line: 16I5 takes
    // sixteen values, so value 18, counted from 0, is the third field of 3I5, in columns 11 to 15.
    const std::vector<Expected> control = {MEMBER(RC, diversionCount),       MEMBER(RC, reachCount),        MEMBER(RC, rightCount),
               MEMBER(RC, convergenceReach),     MEMBER(RC, routingPasses),     MEMBER(RC, iterationTrace),
               MEMBER(RC, reservoirCount),       MEMBER(RC, rightsListing),     MEMBER(RC, extraDiversionRecords),
               MEMBER(RC, storageTableInterval), MEMBER(RC, storageRightCount), MEMBER(RC, partyListing),
               MEMBER(RC, fullDiversionTable),   MEMBER(RC, keyDiversionCount), MEMBER(RC, flowStationCount),
               MEMBER(RC, unused16),             MEMBER(RC, resultsListingLimit), MEMBER(RC, projectedDays),
               MEMBER(RC, shortReportDays)};
    using CR = ReservoirRecord::Carried;
    return {
        caseOf<RC>(runControlDefinition, control),
        caseOf<DiversionRecord>(diversionListDefinition,
                                {MEMBER(DiversionRecord, divNumber), MEMBER(DiversionRecord, divReach),
                                 MEMBER(DiversionRecord, divType), MEMBER(DiversionRecord, divName)}),
        caseOf<RightRecord>(rightsFileDefinition,
                            {MEMBER(RightRecord, year), MEMBER(RightRecord, month), MEMBER(RightRecord, day),
                             MEMBER(RightRecord, rightAmount), MEMBER(RightRecord, rightDivNo),
                             MEMBER(RightRecord, unused), MEMBER(RightRecord, rightType),
                             MEMBER(RightRecord, rightVolumeLimit), MEMBER(RightRecord, rightSeasonStart),
                             MEMBER(RightRecord, rightSeasonEnd)}),
        caseOf<FlowRecord>(dailyFlowsDefinition, {MEMBER(FlowRecord, gauge), MEMBER(FlowRecord, flag),
                                                  MEMBER(FlowRecord, year), MEMBER(FlowRecord, dayOfYear),
                                                  MEMBER(FlowRecord, flow)}),
        caseOf<DiversionDayRecord>(dailyDiversionsDefinition,
                                   {MEMBER(DiversionDayRecord, divNumber), MEMBER(DiversionDayRecord, flag),
                                    MEMBER(DiversionDayRecord, dateKey), MEMBER(DiversionDayRecord, diversion)}),
        caseOf<ReservoirDayRecord>(dailyReservoirsDefinition,
                                   {MEMBER(ReservoirDayRecord, resStationNo), MEMBER(ReservoirDayRecord, flag),
                                    MEMBER(ReservoirDayRecord, dateKey), MEMBER(ReservoirDayRecord, content),
                                    MEMBER(ReservoirDayRecord, evaporation),
                                    MEMBER(ReservoirDayRecord, precipitation)}),
        caseOf<CarriedDiversionRecord>(
            carriedDiversionsDefinition,
            {MEMBER(CarriedDiversionRecord, divNumber), letter("type", 'D'), MEMBER(CarriedDiversionRecord, dateKey),
             MEMBER(CarriedDiversionRecord, divStorageUsedToDate), MEMBER(CarriedDiversionRecord, divStorageRemaining),
             MEMBER(CarriedDiversionRecord, unused)}),
        caseOf<CR>(carriedReservoirsDefinition,
                   {MEMBER(CR, number), letter("type", 'R'), MEMBER(CR, dateKey), MEMBER(CR, reservoirEvapToDate)}),
        caseOf<SystemRecord>(carriedSystemDefinition,
                             {MEMBER(SystemRecord, number), letter("type", 'M'), MEMBER(SystemRecord, dateKey)}),
        caseOf<DiversionResult>(diversionResultDefinition,
                                {MEMBER(DiversionResult, divNumber), MEMBER(DiversionResult, dateKey),
                                 MEMBER(DiversionResult, divCfs), MEMBER(DiversionResult, divStorageCfs),
                                 MEMBER(DiversionResult, divStorageUsedToDate),
                                 MEMBER(DiversionResult, divStorageRemaining),
                                 MEMBER(DiversionResult, divDivertedToDate)}),
        caseOf<ReservoirResult>(reservoirResultDefinition,
                                {MEMBER(ReservoirResult, resStationNo), MEMBER(ReservoirResult, dateKey),
                                 MEMBER(ReservoirResult, reservoirEvapToDate), MEMBER(ReservoirResult, reservoirEvapCfs),
                                 MEMBER(ReservoirResult, reservoirAccrualCfs),
                                 MEMBER(ReservoirResult, reservoirStoredTotal),
                                 MEMBER(ReservoirResult, reservoirContent)}),
        caseOf<ReachResult>(reachResultDefinition,
                            {MEMBER(ReachResult, flowStationNo), MEMBER(ReachResult, dateKey),
                             MEMBER(ReachResult, reachNaturalFlow), MEMBER(ReachResult, reachActualFlow),
                             MEMBER(ReachResult, reachStoredFlow), MEMBER(ReachResult, reachGain),
                             MEMBER(ReachResult, lastRightDate)}),
        caseOf<SystemResult>(systemResultDefinition,
                             {MEMBER(SystemResult, number), letter("type", 'M'), MEMBER(SystemResult, dateKey)}),
        [] {
            // The listing writes the frame six columns right; its names are the frame's.
            Case c = caseOf<ResultsFrame>(listedResultDefinition, {MEMBER(ResultsFrame, id), MEMBER(ResultsFrame, type),
                                                                   MEMBER(ResultsFrame, dateKey)});
            // The line has to be written by the listing's layout, since its values are looked up
            // in the columns of listedResultDefinition.
            c.line = [] {
                const ResultsFrame x = distinct<ResultsFrame>();
                return records::format(ListedResult::line, x.id, x.type, x.dateKey);
            };
            // The reader made by caseOf goes by the frame's own columns, which do not fit the
            // shifted line, so the test leaves this step out.
            c.readBack = nullptr;
            return c;
        }(),
        caseOf<SpaceRecord>(userListDefinition, std::vector<Expected>{MEMBER(SpaceRecord, userNumber),
                                                                      MEMBER(SpaceRecord, userClass),
                                                                      MEMBER(SpaceRecord, userName)} +
                                                    elements("space", &SpaceRecord::space)),
        caseOf<CarryoverRecord>(carryoverDefinition,
                                std::vector<Expected>{MEMBER(CarryoverRecord, userNumber), MEMBER(CarryoverRecord, name)} +
                                    elements("carryover", &CarryoverRecord::carryover) +
                                    std::vector<Expected>{MEMBER(CarryoverRecord, transfer),
                                                          MEMBER(CarryoverRecord, rentalPool)}),
        caseOf<ReservoirAccountRecord>(reservoirAccountsDefinition,
                                       {MEMBER(ReservoirAccountRecord, accountName),
                                        MEMBER(ReservoirAccountRecord, accountSpace),
                                        MEMBER(ReservoirAccountRecord, accountFill),
                                        MEMBER(ReservoirAccountRecord, accountEvaporation)}),
        caseOf<UseRecord>(storageUsedDefinition, {MEMBER(UseRecord, userNumber), MEMBER(UseRecord, storageUsed)}),
        caseOf<UncRecord>(uncDefinition, {MEMBER(UncRecord, value)}),
        caseOf<CarryoutRecord>(carryoutDefinition,
                               {MEMBER(CarryoutRecord, userNumber), MEMBER(CarryoutRecord, userName),
                                MEMBER(CarryoutRecord, quarryGap), MEMBER(CarryoutRecord, merrivalRanch),
                                MEMBER(CarryoutRecord, stonyGate)}),
    };
}

TEST(Fields, EveryNamedValueIsTheMemberOfThatName) {
    std::set<const Definition*> covered;
    for (const Case& c : cases()) {
        const Definition& d = *c.definition;
        SCOPED_TRACE(std::string(d.file) + " " + std::string(d.record));
        // Kept for the loops at the end, which ask for a case for each listed definition with
        // names.
        covered.insert(&d);
        std::vector<std::string> named;
        for (const Expected& e : c.expected) named.push_back(e.name);
        EXPECT_EQ(words(d.fields), named);  // every name, in order, none missing
        const std::string lines = c.line();
        // each value's figure in the columns of its name, as a tool finds it
        std::string byColumns;
        // Two equal figures would hide a swap of their members, so there must be as many different
        // figures as names.
        std::set<std::string> distinctFigures;
        for (const Expected& e : c.expected) {
            const std::string figure = asRead(byName(d, lines, e.name));
            byColumns += e.name + "=" + figure + " ";
            distinctFigures.insert(figure);
        }
        // This finds a name paired with the wrong member. If the entries A and B had their members
        // exchanged, distinct would put 1 in B's member and 2 in A's: c.given would say A=2 B=1,
        // the columns A=1 B=2.
        EXPECT_EQ(byColumns, c.given) << lines;
        EXPECT_EQ(distinctFigures.size(), c.expected.size()) << lines;
        if (c.readBack) {
            // Such an exchange would pass here, as writing and reading use the same table; this
            // step tests that the reader takes each value from where the writer put it.
            EXPECT_EQ(c.readBack(lines), c.given) << lines;
        }
    }
    // Every definition that names its values has its case.
    for (const auto& list : {std::span<const Definition* const>(flow::inputDefinitions),
                             std::span<const Definition* const>(flow::totalsDefinitions),
                             std::span<const Definition* const>(flow::resultsDefinitions),
                             std::span<const Definition* const>(storal::storalDefinitions)})
        for (const Definition* d : list)
            EXPECT_TRUE(d->fields.empty() || covered.count(d)) << d->file << " " << d->record;
}

}  // namespace
}  // namespace formats
