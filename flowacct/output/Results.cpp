// The daily results file FLOWAC.NAL and its end-of-run listing, with the record layouts of
// formats/flow/Results.h.
#include "flowacct/output/Results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "formats/flow/Results.h"
#include "records/Digits.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace flowacct::output {

namespace {

using records::Layout;
using namespace formats::flow;

// The listing: every record read with ten decimal fields and written back shifted right.
constexpr const Layout& listingRead = ListedResult::read;
constexpr const Layout& listingLine = ListedResult::line;

// The columns of a listed record, as the two layouts give them.
constexpr records::Item idField = listingRead[0], typeField = listingRead[1], dateField = listingRead[2],
                        valueField = listingRead[3];
static_assert(idField.edit == records::Edit::I && typeField.edit == records::Edit::A &&
              dateField.edit == records::Edit::I && valueField.edit == records::Edit::F);
static_assert(valueField.w == 10 && valueField.d == 1, "writtenTenths reads the columns of F10.1");
static_assert(listingLine[0].edit == records::Edit::X);
static_assert(valueField.repeat == ListedResult::values);
constexpr int listedValues = valueField.repeat;
constexpr std::size_t shift = static_cast<std::size_t>(listingLine[0].w);  // the listing's 6X
constexpr std::size_t frameColumns = static_cast<std::size_t>(idField.w + typeField.w + dateField.w);
constexpr std::size_t valueColumns = static_cast<std::size_t>(valueField.w);
constexpr std::size_t typeAt = static_cast<std::size_t>(idField.w);
// The value of a reach's record that holds its priority date.
constexpr std::size_t reachDate = 4;
static_assert(ReachResult::layout[3].repeat == reachDate && ReachResult::layout[4].edit == records::Edit::I &&
              ReachResult::layout[4].w == valueField.w);
constexpr Layout listedValue{"F10.1"};  // one value of the listing, read on its own
static_assert(listedValue[0].w == valueField.w && listedValue[0].d == valueField.d && listedValue.fieldCount() == 1);

// One listed record: identifier, type letter, date key and ten values.
struct Listed {
    int id = 0;
    std::string type = " ";
    int date = 0;
    float value[listedValues] = {};
};

// A record that the listing layout cannot read (a field of asterisks): each field on its own,
// an unreadable one as 0, so that the listing goes on.
Listed readFieldByField(std::string_view line) {
    Listed l;
    int column = 0;  // 0-based start of the next field
    int k = 0;       // field number
    auto text = [&](int w) {
        std::string t(line.size() > static_cast<std::size_t>(column)
                          ? line.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(w))
                          : std::string_view{});
        t.resize(static_cast<std::size_t>(w), ' ');
        return t;
    };
    for (const records::Item& it : listingRead) {
        for (int rep = 0; rep < it.repeat; ++rep) {
            if (it.edit == records::Edit::X) {
                column += it.w;
                continue;
            }
            if (!Layout::isField(it.edit)) continue;
            std::string t = text(it.w);
            const char* why = nullptr;
            if (it.edit == records::Edit::A) {
                l.type = t;
            } else if (it.edit == records::Edit::I) {
                std::int32_t v = 0;
                if (records::parseI(t, v, why)) (k == 0 ? l.id : l.date) = v;
            } else {
                std::string normalized;
                if (records::parseF(t, it.d, normalized, why))
                    l.value[k - 3] = records::toFloat(normalized);
            }
            column += it.w;
            ++k;
        }
    }
    return l;
}

Listed readListed(std::string_view line, const std::string& fileName, int lineNo) {
    try {
        records::Record r = records::Record::read(listingRead, line, {fileName, lineNo});
        Listed l;
        l.id = r.i(0);
        l.type = std::string(r.a(1));
        l.date = r.i(2);
        for (int v = 0; v < listedValues; ++v) l.value[v] = r.f(3 + v);
        return l;
    } catch (const records::ReadError&) {
        return readFieldByField(line);
    }
}

// Whether a whole number laid out in an Iw field lists as it stands: it fits.
bool wholeFits(long long v, int w) {
    const long long top = static_cast<long long>(records::digits::kPow10[w]);
    return v < top && v > -top / 10;
}

// Whether a value laid out as F10.1 lists as it stands: a number below a million, of at most
// six whole digits, which a float holds nearer than any other tenth (not Infinity or NaN).
bool valueFits(double v) { return std::fabs(v) < 999999.9; }
// A whole number in a value's columns (a reach's priority date) lists as a tenth of itself,
// worked out from its digits when it has at most nine.
bool valueFits(int v) { return wholeFits(v, 9); }

template <const Layout& L>
constexpr bool tenthsAfterTheFrame() {
    return L[0].edit == records::Edit::I && L[0].w == idField.w && L[2].edit == records::Edit::I &&
           L[2].w == dateField.w && L[3].edit == records::Edit::F && L[3].w == valueField.w && L[3].d == valueField.d;
}

// Appends the record of R, and when asked whether it lists as written.
template <class R, class Id, class... V>
void put(std::string& out, std::vector<bool>* listedAsWritten, Id id, int key, const V&... values) {
    static_assert(tenthsAfterTheFrame<R::layout>(), "the listing takes the values as F10.1 after the frame");
    R::append(out, id, key, values...);
    if (listedAsWritten)
        listedAsWritten->push_back(wholeFits(id, idField.w) && wholeFits(key, dateField.w) && (valueFits(values) && ...));
}

}  // namespace

namespace {

// Each record of day s.day in turn, told to `record` as (std::type_identity<R>, id, key, values...).
template <class F>
void eachRecord(const network::State& s, F&& record) {
    const int key = s.dateKey(s.day);
    using std::type_identity;
    for (int i = 1; i <= s.control.diversionCount; ++i)
        record(type_identity<DiversionResult>{}, s.divNumber(i), key, s.divCfs(i), s.divStorageCfs(i),
               s.divStorageUsedToDate(i), s.divStorageRemaining(i), s.divDivertedToDate(i));
    for (int v = 1; v <= s.control.reservoirCount; ++v)
        record(type_identity<ReservoirResult>{}, s.resStationNo(v), key, s.reservoirEvapToDate(v),
               s.reservoirEvapCfs(v), s.reservoirAccrualCfs(v), s.reservoirStoredTotal(v),
               s.reservoirContentPair(v, 2));
    for (int r = 1; r <= s.control.reachCount; ++r) {
        // A reach without a gauge number in this build, or without a last right, shows 0 (the
        // driver refuses such a network before the day loop; this keeps the tables in bounds).
        const int gauge = r <= s.profile->gaugeNumbers ? s.flowStationNo(r) : 0;
        const int last = s.reachLastRight(r);
        const int lastDate = last >= 1 && last <= network::cap::rights ? s.rightDate(last) : 0;
        record(type_identity<ReachResult>{}, gauge, key, s.reachNaturalFlow(r), s.reachActualFlow(r),
               s.reachStoredFlow(r), s.reachGain(r), lastDate);
    }
    record(type_identity<SystemResult>{}, SystemResult::storageRights1to5, key, s.storageRightStored(1),
           s.storageRightStored(2), s.storageRightStored(3), s.storageRightStored(4), s.storageRightStored(5));
    if (s.profile->secondSystemRecordValues == 2)
        record(type_identity<SystemResult>{}, SystemResult::storageRights6and7, key, s.storageRightStored(6),
               s.storageRightStored(7));
    else
        record(type_identity<SystemResult>{}, SystemResult::storageRights6and7, key, s.storageRightStored(6));
    record(type_identity<SystemResult>{}, SystemResult::yearTotals, key, s.yearToDate(1), s.yearToDate(2),
           s.yearToDate(3), s.yearToDate(4), s.yearToDate(5));
}

template <class R>
constexpr char recordType() {
    if constexpr (std::is_same_v<R, DiversionResult>) return 'D';
    else if constexpr (std::is_same_v<R, ReservoirResult>) return 'R';
    else if constexpr (std::is_same_v<R, ReachResult>) return 'F';
    else return 'M';
}

}  // namespace

std::string dayRecords(const network::State& s, std::vector<bool>* listedAsWritten) {
    std::string out;
    out.reserve(static_cast<std::size_t>(s.control.diversionCount + s.control.reservoirCount + s.control.reachCount + 3) *
                static_cast<std::size_t>(ReachResult::layout.width()));
    eachRecord(s, [&]<class R>(std::type_identity<R>, auto id, int key, const auto&... values) {
        put<R>(out, listedAsWritten, id, key, values...);
    });
    return out;
}

void appendDayValues(const network::State& s, std::vector<ResultValues>& out) {
    eachRecord(s, [&]<class R>(std::type_identity<R>, auto id, int key, const auto&... values) {
        static_assert(sizeof...(values) <= 5);
        ResultValues v;
        v.type = recordType<R>();
        v.id = static_cast<int>(id);
        v.dateKey = key;
        v.count = static_cast<int>(sizeof...(values));
        int k = 0;
        ((v.value[k++] = static_cast<double>(values)), ...);
        out.push_back(v);
    });
}

formats::flow::ResultsDay resultsDay(const network::State& s) {
    formats::flow::ResultsDay day;
    for (int i = 1; i <= s.control.diversionCount; ++i) day.diversions.push_back(s.divNumber(i));
    for (int v = 1; v <= s.control.reservoirCount; ++v) day.reservoirs.push_back(s.resStationNo(v));
    for (int r = 1; r <= s.control.reachCount; ++r)
        day.reaches.push_back(r <= s.profile->gaugeNumbers ? s.flowStationNo(r) : 0);  // as dayRecords
    return day;
}

ResultsFile::ResultsFile(platform::OutputFile& nal, std::vector<ResultValues>* values)
    : nal_(nal), values_(values) {}

void ResultsFile::appendDay(const network::State& s) {
    const std::size_t known = listedAsWritten_.size();
    const std::string records = dayRecords(s, &listedAsWritten_);
    // The file is written and cut back in whole days only: it never ends inside a day's records.
    try {
        nal_.writePiece(records, "day");
    } catch (...) {
        listedAsWritten_.resize(known);
        throw;
    }
    if (values_) appendDayValues(s, *values_);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A field as the writer lays out an Iw value: blanks, an optional minus, one to nine digits to
// the end of the field, no leading zero but a lone one, no -0. Read as I and written back it is
// the same text; `value` is the number.
bool writtenWhole(std::string_view f, std::int64_t& value) {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    const bool negative = i < f.size() && f[i] == '-';
    if (negative) ++i;
    const std::size_t first = i;
    value = 0;
    while (i < f.size() && isDigit(f[i])) value = value * 10 + (f[i++] - '0');
    if (negative) value = -value;
    const std::size_t n = i - first;
    return i == f.size() && n >= 1 && n <= 9 && (f[first] != '0' || (n == 1 && !negative));
}
bool writtenWhole(std::string_view f) {
    std::int64_t value;
    return writtenWhole(f, value);
}

// A whole number n in a value's columns (no point) reads as n tenths: the float nearest n / 10.
// The division in double is that float's value before its one rounding: n / 10 lies nearer to
// the double quotient than to any point halfway between two floats, unless it is such a point
// itself (then a double holds it exactly), so rounding the quotient rounds n / 10.
float tenthsOf(std::int64_t n) { return static_cast<float>(static_cast<double>(n) / 10.0); }
static_assert(valueField.d == 1, "tenthsOf reads one implied decimal");

// A field as the writer lays out an F10.1 value below a million: blanks, an optional minus,
// one to six digits (no leading zero but a lone one), the point and one decimal. Read as a
// real and written back it is the same text: a float is within 1/32 of every tenth below 2^20,
// nearer than any other tenth.
bool writtenTenths(std::string_view f) {
    if (f.size() != 10 || !isDigit(f[9]) || f[8] != '.' || !isDigit(f[7])) return false;
    int i = 6;
    while (i >= 0 && isDigit(f[i])) --i;
    const int first = i + 1;  // the first whole digit; the last is f[7]
    if (first < 2 || (first < 7 && f[first] == '0')) return false;
    if (i >= 0 && f[i] == '-') --i;
    for (; i >= 0; --i)
        if (f[i] != ' ') return false;
    return true;
}

// Appends the record shifted right with `present` of its values, the others as `zero`
// (0.0 as the writer lays it out), and the line end; returns where the listing line starts.
char* appendShifted(std::string_view line, std::size_t present, std::string& out, std::string_view zero) {
    const std::size_t start = out.size();
    out.resize(start + shift + frameColumns + listedValues * valueColumns + 1);
    char* const listed = out.data() + start;
    std::memset(listed, ' ', shift);
    std::memcpy(listed + shift, line.data(), frameColumns + present * valueColumns);
    for (std::size_t v = present; v < listedValues; ++v)
        std::memcpy(listed + shift + frameColumns + v * valueColumns, zero.data(), valueColumns);
    listed[shift + frameColumns + listedValues * valueColumns] = '\n';
    return listed;
}

// The listing line of a record that lists as written: a reach's priority date, the whole
// number in its last value's columns, as a tenth of itself.
void copyAsWritten(std::string_view line, std::string& out, std::string_view zero) {
    const std::size_t present = std::min<std::size_t>((line.size() - frameColumns) / valueColumns, listedValues);
    char* const listed = appendShifted(line, present, out, zero);
    if (line[typeAt] == ReachResult::type && present > reachDate) {
        const std::size_t at = frameColumns + reachDate * valueColumns;
        std::int64_t date = 0;
        writtenWhole(line.substr(at, valueColumns), date);
        records::writeF(listed + shift + at, valueField.w, valueField.d, tenthsOf(date));
    }
}

// The listing line of a record whose frame and values are whole fields as the writer makes
// them: the record shifted right, each value that reads back as it stands copied, any other
// read and written again (a date in a value's columns), the missing ones as `zero`. False, with
// nothing appended, for any other record. `normalized` is room for reading one value.
bool copyListed(std::string_view line, std::string& out, std::string& normalized, std::string_view zero) {
    if (line.size() < frameColumns) return false;
    std::size_t present = (line.size() - frameColumns) / valueColumns;
    if (present >= listedValues) {
        present = listedValues;
    } else if ((line.size() - frameColumns) % valueColumns != 0) {
        return false;  // a value cut short
    }
    constexpr std::size_t dateAt = static_cast<std::size_t>(idField.w + typeField.w);
    if (!writtenWhole(line.substr(0, static_cast<std::size_t>(idField.w))) ||
        !writtenWhole(line.substr(dateAt, static_cast<std::size_t>(dateField.w))))
        return false;
    const std::size_t start = out.size();
    char* const listed = appendShifted(line, present, out, zero);
    for (std::size_t v = 0; v < present; ++v) {
        const std::size_t at = frameColumns + v * valueColumns;
        const std::string_view field = line.substr(at, valueColumns);
        if (writtenTenths(field)) continue;
        std::int64_t whole = 0;
        float read;
        const char* why = nullptr;
        if (writtenWhole(field, whole)) {
            read = tenthsOf(whole);
        } else if (records::parseF(field, valueField.d, normalized, why)) {
            read = records::toFloat(normalized);
        } else {
            out.resize(start);
            return false;
        }
        records::writeF(listed + shift + at, valueField.w, valueField.d, read);
    }
    return true;
}

// The listing lines of the first limit + 1 records of a results file, appended to `out`;
// `full` is called whenever `out` has grown past a block (it may empty it). `asWritten`, when
// given, tells for the first records of the file whether each lists as written.
template <class Full>
void listRecords(platform::InputFile& in, int limit, std::string& out, Full&& full,
                 const std::vector<bool>* asWritten = nullptr) {
    constexpr std::size_t block = 1 << 16;
    const std::string& fileName = in.name();
    std::string_view line;
    std::string normalized;
    const std::string zero = records::format(listedValue, 0.0f).substr(0, valueColumns);
    int count = 0;
    while (in.next(line)) {
        const std::size_t k = static_cast<std::size_t>(count);
        if (asWritten && k < asWritten->size() && (*asWritten)[k] && line.size() >= frameColumns) {
            copyAsWritten(line, out, zero);
        } else if (!copyListed(line, out, normalized, zero)) {
            const Listed l = readListed(line, fileName, in.lineNo());
            records::append(out, listingLine, l.id, l.type, l.date, l.value);
        }
        if (out.size() >= block) full();
        ++count;
        if (count > limit) break;
    }
}

}  // namespace

std::string listingLines(const std::string& fileName, const std::string& text, int limit) {
    std::string out;
    platform::InputFile in = platform::InputFile::fromText(fileName, text);
    listRecords(in, limit, out, [] {});
    return out;
}

void ResultsFile::writeListing(network::State& s, ReportStreams& streams) {
    const int limit = s.control.resultsListingLimit;
    if (limit < 1) return;  // no listing: no page break, the file is left as written
    streams.line(s.reportStream, ListedResult::pageBreak);
    // Block by block into the report: the listing of a whole year is never held at once.
    std::string out;
    platform::InputFile in = nal_.readBack();
    listRecords(
        in, limit, out,
        [&] {
            streams.write(s.reportStream, out);
            out.clear();
        },
        &listedAsWritten_);
    streams.write(s.reportStream, out);
}

}  // namespace flowacct::output
