// A fixed-column record layout, written in the notation of the files and reports it describes:
// Iw, Fw.d, Aw, nX, 'text' (or "text"), /, repeat counts (kIw) and groups k(...), a trailing $.
// A layout is parsed once; as a constexpr variable it is parsed and checked by the compiler.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace records {

enum class Edit : std::uint8_t { I, F, A, X, Text, Slash };

// One edit descriptor with its repeat count (groups are expanded when the layout is parsed).
struct Item {
    Edit edit = Edit::X;
    int repeat = 1;  // kIw, kFw.d, kAw: k fields in a row
    int w = 0;       // field width (for nX: n; for 'text': its length)
    int d = 0;       // decimals of Fw.d
    std::string_view text{};  // the literal of 'text' ('' inside stands for one ')
    bool group = false;  // first item of the last top-level group (where a long list restarts)
};

class Layout {
public:
    static constexpr int MaxItems = 64;

    // Parses the layout. In a constant expression a malformed layout is a compile error.
    constexpr Layout(const char* source) : Layout(std::string_view(source)) {}
    constexpr explicit Layout(std::string_view source) : source_(source) {
        Parser p{source, 0};
        parseList(p, 0, false);
        p.skipBlanks();
        if (p.pos < p.s.size() && p.s[p.pos] == '$') {
            noAdvance_ = true;
            ++p.pos;
            p.skipBlanks();
        }
        if (p.pos != p.s.size()) fail("unexpected character in layout");
        if (restart_ < 0) restart_ = 0;
        summarize();
    }

    // The layout up to and including its n-th value field (repeats counted): what a reader
    // takes when it uses only the first fields of a record, leaving the columns after them
    // unread. Literal text and skips after the n-th field are left out; n beyond the layout's
    // fields gives the whole layout.
    constexpr Layout firstFields(int n) const {
        Layout out = *this;
        out.count_ = 0;
        int left = n;
        for (int i = 0; i < count_ && left > 0; ++i) {
            Item it = items_[i];
            if (isField(it.edit)) {
                if (it.repeat > left) it.repeat = left;
                left -= it.repeat;
            }
            out.items_[out.count_++] = it;
        }
        if (out.restart_ >= out.count_) out.restart_ = 0;
        out.fields_ = out.values_ = out.lastColumn_ = 0;
        out.lines_ = 1;
        out.summarize();
        return out;
    }

    constexpr int size() const { return count_; }
    constexpr const Item& operator[](int i) const { return items_[i]; }
    constexpr const Item* begin() const { return items_; }
    constexpr const Item* end() const { return items_ + count_; }
    // A trailing $: the line is left open (a console prompt).
    constexpr bool noAdvance() const { return noAdvance_; }
    // Where the list restarts when values outlast the layout (the last top-level group, else 0).
    constexpr int restart() const { return restart_; }
    constexpr std::string_view source() const { return source_; }
    // Number of value fields (I, F, A) the layout holds, repeats counted.
    constexpr int fieldCount() const { return fields_; }
    // Characters of one record of the layout: its columns, and a line end per line.
    constexpr int width() const {
        int n = noAdvance_ ? 0 : 1;
        for (int i = 0; i < count_; ++i) {
            const Item& it = items_[i];
            n += it.edit == Edit::Slash ? it.repeat : isField(it.edit) ? it.repeat * it.w : it.w;
        }
        return n;
    }
    // Number of lines the layout spans (one more than its slashes).
    constexpr int lineCount() const { return lines_; }
    // Values that one whole record takes: one per I and F field, one per run of A fields.
    constexpr int recordValues() const { return values_; }
    // Columns of a one-line record up to the end of its last item that is not nX.
    constexpr int lastColumn() const { return lastColumn_; }

    // Columns (1-based, first and last) of the k-th value field (0-based, repeats counted) and
    // the line of the record that holds it (0 for the first); {0, 0} when there is no such field.
    struct Columns {
        int first = 0, last = 0;
        int line = 0;
    };
    constexpr Columns columnsOf(int k) const {
        int column = 0, line = 0;
        for (int i = 0; i < count_; ++i) {
            const Item& it = items_[i];
            if (isField(it.edit)) {
                if (k < it.repeat) return {column + k * it.w + 1, column + (k + 1) * it.w, line};
                k -= it.repeat;
                column += it.repeat * it.w;
            } else if (it.edit == Edit::Slash) {
                line += it.repeat;
                column = 0;
            } else {
                column += it.w;
            }
        }
        return {};
    }

    // The first column (from 0) of item i of a one-line layout.
    constexpr int columnOfItem(int i) const {
        int column = 0;
        for (int k = 0; k < i; ++k) {
            const Item& it = items_[k];
            column += isField(it.edit) ? it.repeat * it.w : it.w;
        }
        return column;
    }

    static constexpr bool isField(Edit e) { return e == Edit::I || e == Edit::F || e == Edit::A; }

private:
    struct Parser {
        std::string_view s;
        std::size_t pos;
        constexpr void skipBlanks() {
            while (pos < s.size() && s[pos] == ' ') ++pos;
        }
        constexpr bool digit() const { return pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; }
        constexpr int number() {
            int n = 0;
            if (!digit()) fail("a number is missing in layout");
            while (digit()) {
                n = n * 10 + (s[pos] - '0');
                if (n > 100000) fail("number too large in layout");
                ++pos;
            }
            return n;
        }
    };

    // Throws (a compile error in a constant expression); `why` is never null.
    static constexpr void fail(const char* why) {
        if (why) throw std::invalid_argument(why);
    }

    // The counts kept for a parsed layout: fields, lines, values, last column.
    constexpr void summarize() {
        int column = 0;
        for (int i = 0; i < count_; ++i) {
            const Item& it = items_[i];
            if (isField(it.edit)) fields_ += it.repeat;
            if (it.edit == Edit::Slash) lines_ += it.repeat;
            values_ += it.edit == Edit::A ? 1 : it.edit == Edit::I || it.edit == Edit::F ? it.repeat : 0;
            column += isField(it.edit) ? it.repeat * it.w : it.w;
            if (it.edit != Edit::X) lastColumn_ = column;
        }
    }

    constexpr void add(const Item& it) {
        if (count_ >= MaxItems) fail("layout has too many items");
        items_[count_++] = it;
    }

    // Parses a comma-separated list up to ')' (inside a group) or the end / '$'.
    constexpr void parseList(Parser& p, int depth, bool inGroup) {
        bool expectItem = true;
        bool afterSlash = false;
        for (;;) {
            p.skipBlanks();
            if (p.pos >= p.s.size() || p.s[p.pos] == '$') {
                if (inGroup) fail("unclosed group in layout");
                // "..., 'Y/N ',$": a comma may stand before the trailing $
                bool dollar = p.pos < p.s.size();
                if (expectItem && !afterSlash && count_ > 0 && !dollar) fail("layout ends with a comma");
                return;
            }
            char c = p.s[p.pos];
            if (c == ')') {
                if (!inGroup) fail("unbalanced ')' in layout");
                if (expectItem && !afterSlash) fail("empty item before ')' in layout");
                ++p.pos;
                return;
            }
            if (c == ',') {
                if (expectItem && !afterSlash) fail("empty item in layout");
                afterSlash = false;
                ++p.pos;
                expectItem = true;
                continue;
            }
            if (c == '/') {  // a slash needs no comma around it
                ++p.pos;
                add(Item{Edit::Slash, 1, 0, 0, {}, false});
                expectItem = true;  // a slash separates like a comma
                afterSlash = true;
                continue;
            }
            if (!expectItem) fail("missing comma in layout");
            parseItem(p, depth);
            expectItem = false;
            afterSlash = false;
        }
    }

    constexpr void parseItem(Parser& p, int depth) {
        int repeat = 1;
        bool hasRepeat = false;
        if (p.digit()) {
            repeat = p.number();
            hasRepeat = true;
            if (repeat < 1) fail("repeat count of 0 in layout");
        }
        p.skipBlanks();
        if (p.pos >= p.s.size()) fail("layout ends after a number");
        char c = p.s[p.pos];
        if (c == '(') {
            ++p.pos;
            int first = count_;
            parseList(p, depth + 1, true);
            int last = count_;
            if (last == first) fail("empty group in layout");
            for (int k = 1; k < repeat; ++k)
                for (int i = first; i < last; ++i) {
                    Item copy = items_[i];
                    copy.group = false;
                    add(copy);
                }
            if (depth == 0) {
                restart_ = first;
                items_[first].group = true;
            }
            return;
        }
        ++p.pos;
        switch (c) {
            case 'X':
            case 'x':
                if (!hasRepeat) fail("nX needs its n in layout");
                add(Item{Edit::X, 1, repeat, 0, {}, false});
                return;
            case 'I':
            case 'i': {
                int w = p.number();
                if (w < 1) fail("field width 0 in layout");
                add(Item{Edit::I, repeat, w, 0, {}, false});
                return;
            }
            case 'F':
            case 'f': {
                int w = p.number();
                if (p.pos >= p.s.size() || p.s[p.pos] != '.') fail("Fw.d needs its .d in layout");
                ++p.pos;
                int d = p.number();
                if (w < 1 || d >= w) fail("Fw.d needs d below w in layout");
                add(Item{Edit::F, repeat, w, d, {}, false});
                return;
            }
            case 'A':
            case 'a': {
                int w = 0;
                if (p.digit()) w = p.number();
                if (w < 1) fail("Aw needs its width in layout");
                add(Item{Edit::A, repeat, w, 0, {}, false});
                return;
            }
            case '\'':
            case '"': {  // 'text' or "text": the other quote may stand inside
                if (hasRepeat) fail("repeat count before literal text in layout");
                std::size_t start = p.pos;
                for (;;) {
                    if (p.pos >= p.s.size()) fail("unclosed literal text in layout");
                    if (p.s[p.pos] == c) {
                        if (p.pos + 1 < p.s.size() && p.s[p.pos + 1] == c)
                            fail("doubled quote in literal text is not supported");
                        break;
                    }
                    ++p.pos;
                }
                std::string_view t = p.s.substr(start, p.pos - start);
                ++p.pos;
                add(Item{Edit::Text, 1, static_cast<int>(t.size()), 0, t, false});
                return;
            }
            default:
                fail("unknown edit descriptor in layout");
        }
    }

    std::string_view source_;
    Item items_[MaxItems]{};
    int count_ = 0;
    int restart_ = -1;
    int fields_ = 0;  // value fields, repeats counted
    int lines_ = 1;   // lines of one record
    int values_ = 0;  // values of one whole record
    int lastColumn_ = 0;
    bool noAdvance_ = false;
};

}  // namespace records
