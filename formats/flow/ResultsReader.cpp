// The results reader: each line checked against the layout of its record type, the days counted
// by their last record, the problems handed to the sink.
#include "formats/flow/ResultsReader.h"

#include "records/Message.h"

namespace formats::flow {

namespace {

std::string_view trimmed(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

DiversionResult ResultRecord::diversion() const {
    return {frame.id, frame.dateKey, value[0], value[1], value[2], value[3], value[4]};
}
ReservoirResult ResultRecord::reservoir() const {
    return {frame.id, frame.dateKey, value[0], value[1], value[2], value[3], value[4]};
}
ReachResult ResultRecord::reach() const {
    return {frame.id, frame.dateKey, value[0], value[1], value[2], value[3], static_cast<int>(value[4])};
}
SystemResult ResultRecord::system() const { return {frame.id, frame.dateKey, values, value}; }

std::string_view ResultRecord::valueText(int k) const {
    const records::Layout::Columns c = columns(k);
    const std::size_t first = static_cast<std::size_t>(c.first - 1);
    if (first >= line.size()) return {};
    return trimmed(line.substr(first, static_cast<std::size_t>(c.last - c.first + 1)));
}

ResultsReader::ResultsReader(std::string fileName, records::ProblemSink& sink)
    : file_(std::move(fileName)), sink_(sink) {}

void ResultsReader::problem(int lineNo, std::string what, int firstColumn, int lastColumn, std::string found) {
    records::Problem p;
    p.file = file_;
    p.line = lineNo;
    p.firstColumn = firstColumn;
    p.lastColumn = lastColumn;
    p.found = std::move(found);
    p.message = file_ + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + what;
    sink_.error(std::move(p));
}

bool ResultsReader::read(std::string_view line, int lineNo, ResultRecord& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lastLine_ = lineNo;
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
                static constexpr records::Layout two = SystemResult::withValues(2), one = SystemResult::withValues(1);
                out.layout = &SystemResult::layout;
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
                if (line.substr(first, w).find_first_not_of('*') != std::string_view::npos) continue;
                out.overflow |= 1u << k;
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
    if (out.frame.type == SystemResult::type && out.frame.id == SystemResult::yearTotals) {
        lastWholeDay_ = out.frame.dateKey;
        openDay_ = 0;
        endsWhole_ = true;
    } else if (openDay_ == 0) {
        openDay_ = out.frame.dateKey;
    }
    return true;
}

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
