// The results reader: each line checked against the layout of its record type, the days counted
// by their last record, the problems handed to the sink.
#include "formats/flow/ResultsReader.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

#include "records/Message.h"

namespace formats::flow {

namespace {

// A record as the file's first columns show it: 13190100D.
std::string slotText(char type, int id) { return std::to_string(id) + type; }

// Ranks a letter by its place in a day, so that checkDay can compare two neighbouring records.
// read has already refused letters other than D, R, F and M, so the default stands for M.
int typeOrder(char type) {
    switch (type) {
        case DiversionResult::type: return 0;
        case ReservoirResult::type: return 1;
        case ReachResult::type: return 2;
        default: return 3;
    }
}

// The result is a view into the same characters, not a copy. Text that is all blanks gives an
// empty view.
std::string_view trimmed(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

namespace {

// The record of R from what was read, by R's table: its identifier, its date key, its values in
// column order (the type letter skipped).
template <class R>
R byFields(const ResultRecord& rec) {
    // The two extra fields are the identifier and the date key. The assertion keeps the index k -
    // 2 below inside the value array: D's seven fields use value[0] to value[4].
    static_assert(std::tuple_size_v<decltype(R::fields)> <= 2 + std::tuple_size_v<decltype(rec.value)>);
    R x{};
    int k = 0;
    auto put = [&](const auto& e) {
        // A Letter entry must not advance k, or every field after it would take its neighbour's
        // value.
        if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(e)>, Letter>) {
            auto& m = x.*e.member;
            using T = std::remove_cvref_t<decltype(m)>;
            // For an F record, k = 6 is lastRightDate and takes value[4]. An eight-digit date
            // passes through double and back to int unchanged.
            const double v = k == 0 ? rec.frame.id : k == 1 ? rec.frame.dateKey : rec.value[static_cast<std::size_t>(k - 2)];
            m = static_cast<T>(v);
            ++k;
        }
    };
    // The comma fold runs put from left to right, which is what lets k follow the order of the
    // table.
    std::apply([&](const auto&... e) { (put(e), ...); }, R::fields);
    return x;
}

}  // namespace

DiversionResult ResultRecord::diversion() const { return byFields<DiversionResult>(*this); }
ReservoirResult ResultRecord::reservoir() const { return byFields<ReservoirResult>(*this); }
ReachResult ResultRecord::reach() const { return byFields<ReachResult>(*this); }
// The M values stay an array with their count, because 99999902M holds fewer than the others; a
// caller must look at values before using the later entries.
SystemResult ResultRecord::system() const {
    SystemResult m = byFields<SystemResult>(*this);  // number and date key
    m.values = values;
    m.value = value;
    return m;
}

// Takes the text from the line as it was read, not from the blanked copy, so an overflowed value
// shows its asterisks. For value 0 of a D record the columns are 17 to 26: the text starts at
// offset 16 and is ten characters long.
std::string_view ResultRecord::valueText(int k) const {
    const records::Layout::Columns c = columns(k);
    const std::size_t first = static_cast<std::size_t>(c.first - 1);
    if (first >= line.size()) return {};
    return trimmed(line.substr(first, static_cast<std::size_t>(c.last - c.first + 1)));
}

// Leaves order_ empty, which tells checkDay to judge a day by its form until one is accepted as
// the pattern.
ResultsReader::ResultsReader(std::string fileName, records::ProblemSink& sink)
    : file_(std::move(fileName)), sink_(sink) {}

ResultsReader::ResultsReader(std::string fileName, records::ProblemSink& sink, const ResultsDay& lists)
    : file_(std::move(fileName)), sink_(sink), fromLists_(true) {
    for (int id : lists.diversions) order_.push_back({DiversionResult::type, id});
    for (int id : lists.reservoirs) order_.push_back({ReservoirResult::type, id});
    for (int id : lists.reaches) order_.push_back({ReachResult::type, id});
    // The lists carry no M numbers, yet each day must close with these three, so they are added
    // after the lists' own.
    for (int id : {SystemResult::storageRights1to5, SystemResult::storageRights6and7, SystemResult::yearTotals})
        order_.push_back({SystemResult::type, id});
}

// Line number 0 means the problem concerns the file as a whole, and the message then carries the
// file name without a line.
void ResultsReader::problem(int lineNo, std::string what, int firstColumn, int lastColumn, std::string found,
                            std::string expected) {
    records::Problem p;
    p.file = file_;
    p.line = lineNo;
    p.firstColumn = firstColumn;
    p.lastColumn = lastColumn;
    p.found = std::move(found);
    p.expected = std::move(expected);
    p.message = file_ + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + what;
    sink_.error(std::move(p));
}

// Reads in two steps: the frame first, whose type letter selects the layout, then the whole line
// with that layout. True means the record could be read, not that it stands in its right place:
// checkDay reports a misplaced record to the sink and read still returns true. On false, out may
// be partly overwritten.
bool ResultsReader::read(std::string_view line, int lineNo, ResultRecord& out) {
    lastLine_ = lineNo;
    // Cleared before any return, so that a refused line after the last 99999903M makes finish
    // report the file as not ending on a whole day.
    endsWhole_ = false;
    if (line.empty()) {
        problem(lineNo, "an empty line is not a record of a results file");
        return false;
    }
    try {
        record_.load(ResultsFrame::layout, line, {file_, lineNo});
        out.frame = ResultsFrame::from(record_);
        out.line = line;
        out.lineNo = lineNo;
        int values = 5;
        switch (out.frame.type) {
            case DiversionResult::type:
                out.layout = &DiversionResult::layout;
                out.firstValue = DiversionResult::firstValue;
                break;
            case ReservoirResult::type:
                out.layout = &ReservoirResult::layout;
                out.firstValue = ReservoirResult::firstValue;
                break;
            case ReachResult::type:
                out.layout = &ReachResult::layout;
                out.firstValue = ReachResult::firstValue;
                break;
            case SystemResult::type: {
                // These are static because out.layout keeps a pointer to one of them after read
                // has returned.
                static constexpr records::Layout two = SystemResult::withValues(2), one = SystemResult::withValues(1);
                out.layout = &SystemResult::layout;
                // The line's length decides between the two forms. A line that goes past the first
                // value but stops inside the second counts as the two-value form and is then
                // refused as cut short.
                if (out.frame.id == SystemResult::storageRights6and7) {
                    // The legacy build's record ends after its one value.
                    values = static_cast<int>(line.size()) <= one.lastColumn() ? 1 : 2;
                    out.layout = values == 1 ? &one : &two;
                }
                out.firstValue = SystemResult::firstValue;
                break;
            }
            default:
                problem(lineNo, std::string("record type \"") + out.frame.type + "\" is not D, R, F or M", 9, 9,
                        std::string(1, out.frame.type));
                return false;
        }
        const int width = out.layout->lastColumn();
        // The loops below rely on each value's columns being present in the line. A D record is 66
        // columns wide, so a line of 60 is reported with columns 61 to 66 missing. Longer lines
        // are let through.
        if (static_cast<int>(line.size()) < width) {
            problem(lineNo,
                    "the record is cut short: " + std::to_string(line.size()) + " columns of " + std::to_string(width),
                    static_cast<int>(line.size()) + 1, width);
            return false;
        }
        out.values = values;
        out.overflow = 0;
        std::string_view readable = line;
        if (line.find('*') != std::string_view::npos) {
            blanked_.assign(line);
            for (int k = 0; k < values; ++k) {
                const records::Layout::Columns c = out.columns(k);
                const std::size_t first = static_cast<std::size_t>(c.first - 1),
                                  w = static_cast<std::size_t>(c.last - c.first + 1);
                // Only a field made up wholly of asterisks counts as overflow; one that mixes them
                // with other characters is left for the record reader to judge.
                if (line.substr(first, w).find_first_not_of('*') != std::string_view::npos) continue;
                // Asterisks in columns 27 to 36 of a D record are value 1, which sets bit 1 and
                // gives an overflow of 2.
                out.overflow |= 1u << k;
                // Puts in as many blanks as it takes out, so the fields that follow keep their
                // columns.
                blanked_.replace(first, w, w, ' ');
            }
            readable = blanked_;
        }
        record_.load(*out.layout, readable, {file_, lineNo});
        for (int k = 0; k < values; ++k) {
            const int f = out.firstValue + k;
            // The F record's last field is a whole number (a priority date).
            out.value[static_cast<std::size_t>(k)] =
                out.frame.type == ReachResult::type && k == 4 ? record_.i(f) : record_.d(f);
        }
    } catch (const records::ReadError& e) {
        records::Problem p = records::unreadableField(e);
        p.message = e.what();  // the tools' form: file, line, columns, text, field
        sink_.error(std::move(p));
        return false;
    }
    // Refused lines never get here, so they do not advance the day's position, and the next record
    // is held against the same slot. The call comes before lastWholeDay_ changes, since checkDay
    // compares a new day's key with the previous whole day.
    checkDay(out);
    if (out.frame.type == SystemResult::type && out.frame.id == SystemResult::yearTotals) {
        lastWholeDay_ = out.frame.dateKey;
        openDay_ = 0;
        endsWhole_ = true;
    } else if (openDay_ == 0) {
        openDay_ = out.frame.dateKey;
    }
    return true;
}

// Columns 1 to 16 are the frame: identifier, type letter and date key. Setting dayRefused_
// silences the rest of the day, where one dropped record would otherwise put every later one out
// of step.
void ResultsReader::misplaced(const ResultRecord& record, const std::string& expected, const std::string& why) {
    const std::string found = slotText(record.frame.type, record.frame.id) + " of " +
                              std::to_string(record.frame.dateKey);
    problem(record.lineNo, "found " + found + " where " + expected + " is expected (" + why + ")", 1, 16, found,
            expected);
    dayRefused_ = true;
}

// Follows the day from its first record to 99999903M. With an order at hand, each record is
// compared with the slot at its position; without one, the day is judged by its form and, if
// accepted, becomes the order for the days after it.
void ResultsReader::checkDay(const ResultRecord& record) {
    const Slot slot{record.frame.type, record.frame.id};
    const int key = record.frame.dateKey;
    if (dayKey_ == 0) {  // the first record of a day
        dayKey_ = key;
        dayFirstLine_ = record.lineNo;
        position_ = 0;
        dayRefused_ = false;
        seen_.clear();
        seenLines_.clear();
        // An equal key is refused as well, so a day cannot appear twice. While no whole day has
        // been read there is nothing to compare with.
        if (lastWholeDay_ != 0 && key <= lastWholeDay_) {
            misplaced(record, "a day after " + std::to_string(lastWholeDay_),
                      "the days in order, each once: the day " + std::to_string(lastWholeDay_) + " ends at line " +
                          std::to_string(record.lineNo - 1));
        }
    }
    const std::size_t at = position_++;
    // The date key plays no part here, so a refused or misdated day still ends at its 99999903M
    // and the next record opens a new one.
    const bool closes = slot == Slot{SystemResult::type, SystemResult::yearTotals};
    if (!dayRefused_) {
        auto dayText = [&] { return std::to_string(dayKey_); };
        if (!order_.empty()) {
            // The size test must come first, as it guards the index into order_.
            if (at >= order_.size() || order_[at] != slot || key != dayKey_) {
                const std::string why = fromLists_ ? "the run's diversions, reservoirs and reaches in list order, "
                                                     "then 99999901M to 99999903M"
                                                   : "the records of the first day, " + std::to_string(orderDay_) +
                                                         " (lines " + std::to_string(orderFirstLine_) + "-" +
                                                         std::to_string(orderLastLine_) + ")";
                const std::string expected =
                    at < order_.size() ? slotText(order_[at].type, order_[at].id) + " of " + dayText()
                                       : "the day's end after 99999903M";
                misplaced(record, expected, why);
            }
        } else {
            // The first day gives the order: it must have the form of a day.
            const std::string form = "a day's records are its D, R and F records, then 99999901M to 99999903M";
            // The count of M records so far gives the number due next: with none seen it is
            // 99999901, with one seen 99999902. A first day that skips one is therefore refused.
            const int systemSeen = static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [](const Slot& s) {
                return s.type == SystemResult::type;
            }));
            const auto again = std::find(seen_.begin(), seen_.end(), slot);
            if (key != dayKey_) {
                misplaced(record, "a record of " + dayText(), "every record of a day carries the day's date key");
            } else if (again != seen_.end()) {
                // Tested ahead of the type order, so that a repeated record is reported with the
                // line of its first appearance. seenLines_ runs parallel to seen_ and must grow
                // with it.
                misplaced(record, "one record " + slotText(slot.type, slot.id) + " a day",
                          "it is at line " + std::to_string(seenLines_[static_cast<std::size_t>(again - seen_.begin())]) +
                              " already");
            } else if (!seen_.empty() && typeOrder(slot.type) < typeOrder(seen_.back().type)) {
                // Equal types may follow each other in any order of numbers, and a type may be
                // absent; whatever the accepted first day holds becomes the rule.
                misplaced(record, "a record of type " + std::string(1, seen_.back().type) + " or after", form);
            } else if (slot.type == SystemResult::type && slot.id != SystemResult::storageRights1to5 + systemSeen) {
                misplaced(record, slotText(SystemResult::type, SystemResult::storageRights1to5 + systemSeen), form);
            }
            seen_.push_back(slot);
            seenLines_.push_back(record.lineNo);
            // A refused day does not become the pattern: order_ stays empty and the next day is
            // judged by its form in turn.
            if (closes && !dayRefused_) {
                order_ = seen_;
                orderDay_ = dayKey_;
                orderFirstLine_ = dayFirstLine_;
                orderLastLine_ = record.lineNo;
            }
        }
    }
    if (closes) dayKey_ = 0;
}

// Call once after the last line. A file whose lines were all refused is not reported as empty,
// since lastLine_ was set for them, but as ending inside a day without any whole day.
void ResultsReader::finish() {
    if (lastLine_ == 0) {
        problem(0, "holds no records");
        return;
    }
    if (endsWhole_) return;
    std::string what = "the file ends inside " +
                       (openDay_ ? "the day " + std::to_string(openDay_) : std::string("a day")) +
                       " (its records stop before 99999903M: a run cut off while writing it?); ";
    what += lastWholeDay_ ? "its last whole day is " + std::to_string(lastWholeDay_) : "it holds no whole day";
    problem(lastLine_, what);
}

}  // namespace formats::flow
