// The directory's files as read, and the findings sorted and written out.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>

#include "Check.h"
#include "Dates.h"
#include "formats/flow/Inputs.h"
#include "platform/Files.h"
#include "platform/Stop.h"
#include "platform/SystemCalls.h"

namespace check {

// Copied from the formats' own array, so a change to the run's inputs there reaches the checker
// too.
const std::vector<std::string> flowInputs(std::begin(formats::flow::runInputFiles),
                                          std::end(formats::flow::runInputFiles));
const std::vector<std::string> storalInputs = {"STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE",
                                               "STORAL.UNC"};

namespace {

// The program's own refusal of `path` (platform::InputFile::open, which looks at the file's
// kind and size before it reads and never waits on it), said of the bare `name` as the run,
// working in the folder, names it.
std::optional<std::string> refusalOf(const std::string& path, const std::string& name, bool& missing) {
    // The caller reads two answers together: a returned text is a refusal, no text with missing
    // set is an absent file, and no text with missing clear is a file that opened. The opened file
    // itself is dropped at once.
    missing = false;
    try {
        platform::InputFile::open(path);
        return std::nullopt;
    } catch (const platform::FileError& e) {
        // A dangling link is there for the program's look (lstat) and then not found at the open.
        if (e.kind() == platform::FileError::Kind::Missing && !platform::fileExists(path)) {
            missing = true;
            return std::nullopt;
        }
        std::string what = e.what();
        // rfind at position 0 is a prefix test. A text beginning "dir/FLOWAC.HSF" begins
        // "FLOWAC.HSF" afterwards; a text that does not start with the path is left as it is.
        if (what.rfind(path, 0) == 0) what = name + what.substr(path.size());
        return platform::unusableFile(platform::FileError(e.kind(), name, what)).message;
    }
}

}  // namespace

// The result has three forms: text set for a file that was read, refusal set for one that cannot
// be used, and neither set for one that is not there. unusableInputs() words the last two
// differently.
Input readInput(const std::string& path, const std::string& name) {
    Input in;
    bool missing = false;
    if (std::optional<std::string> refused = refusalOf(path, name, missing)) {
        in.refusal = std::move(refused);
        return in;
    }
    if (missing) return in;
    // A regular file within the programs' bound: its bytes, read without waiting (a file that
    // has become a FIFO since is refused here too) and never beyond the bound.
    const int fd = platform::sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string text;
    bool ok = fd >= 0;
#ifdef _WIN32
    struct _stati64 st;  // (the plain stat's size is of 32 bits there: a 3 GB file would read as less than 0)
    if (ok) ok = ::_fstati64(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                 st.st_size <= platform::InputFile::maxBytes;
#else
    // Asked of the open descriptor and not of the path, so the kind and size belong to the very
    // file that is read below, even if the name has since come to mean another.
    struct stat st;
    if (ok) ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                 st.st_size <= platform::InputFile::maxBytes;
#endif
    if (ok) {
        // The spare byte lets a file of unchanged size reach its end without the buffer growing:
        // for 100 bytes the buffer is 101, the first read can bring 100, and the next has room
        // left to return 0.
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == text.size()) {
                // The buffer never exceeds maxBytes + 1, so a full buffer of that size means that
                // one byte beyond the bound has really been read.
                if (text.size() > static_cast<std::size_t>(platform::InputFile::maxBytes)) {
                    ok = false;  // grown beyond the bound while read
                    break;
                }
                // Doubling keeps the number of resizes low for a file that grows while it is read;
                // the cap leaves just the one byte needed to notice an excess.
                text.resize(std::min<std::size_t>(text.size() * 2, platform::InputFile::maxBytes + 1));
            }
            const auto n = platform::sys::read(fd, text.data() + got, text.size() - got);
            // A read interrupted by a signal has failed without meaning the end or a fault, so it
            // is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Zero is the end of the file and a success; a negative count is a read error, and
                // the bytes so far are not used.
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // Cuts off the unused tail of the buffer, which would otherwise stand as zero bytes after
        // the file's text.
        text.resize(got);
    }
    if (fd >= 0) platform::sys::close(fd);
    if (ok) {
        in.text = std::move(text);
    } else {
        // The program's check is asked again, since the file may have changed after the first
        // look, and its wording is preferred. The general message serves only when that check now
        // finds nothing wrong; a file that has vanished meanwhile is left as missing.
        in.refusal = refusalOf(path, name, missing);
        if (!in.refusal && !missing) in.refusal = " " + name + ": cannot be read";
    }
    return in;
}

Files readFiles(const std::string& dir, const std::vector<std::string>& names) {
    Files files;
    for (const std::string& n : names) {
        Input in = readInput(dir + "/" + n, n);
        // An entry is made for each name, even when it holds no text, so an unusable file stays
        // distinct from a name that was not asked for.
        files[n] = std::move(in.text);
        if (in.refusal) files.refused[n] = *in.refusal;
    }
    return files;
}

// Meant to follow readFiles(), whose refused map tells a file that cannot be used from one that is
// absent. Because the loop puts a text in place of each unusable entry, a second call would report
// nothing.
void unusableInputs(Files& files, const std::vector<std::string>& names, std::vector<Finding>& out) {
    for (const std::string& n : names) {
        if (files.count(n) && files.at(n)) continue;
        if (auto r = files.refused.find(n); r != files.refused.end())
            out.push_back(errorAt(n, 0, "the file cannot be used: the run stops (\"" + trim(r->second) + "\")"));
        else
            out.push_back(errorAt(n, 0, "the file is not there: the run stops (\"" + platform::missingFile(n).message + "\")"));
        files[n] = std::string();  // the other files are checked as if it were empty
    }
}

void outputsThere(const std::string& dir, const std::vector<std::string>& names, std::vector<Finding>& out) {
    for (const std::string& n : names)
        if (platform::fileExists(dir + "/" + n))
            out.push_back(errorAt(n, 0, "an output of an earlier run is there: the run stops (\"" +
                                            platform::existingFile(n).message + "\"); move it away first"));
}

records::Problem problemAt(const std::string& file, int line, std::string message, int first, int last) {
    records::Problem p;
    p.file = file;
    p.line = line;
    p.firstColumn = first;
    p.lastColumn = last;
    p.message = std::move(message);
    return p;
}

// Sets the severity itself, whereas errorAt() leaves it at the default of records::Problem and so
// depends on that default.
Finding warningAt(const std::string& file, int line, std::string message, int first, int last) {
    Finding f{problemAt(file, line, std::move(message), first, last), ""};
    f.problem.severity = records::Problem::Severity::Warning;
    return f;
}

Finding errorAt(const std::string& file, int line, std::string message, int first, int last) {
    return Finding{problemAt(file, line, std::move(message), first, last), ""};
}

// A note has the severity of a warning and differs by its flag alone, so code that counts or names
// warnings has to look at the flag as well.
Finding noteAt(const std::string& file, int line, std::string message, int first, int last) {
    Finding f = warningAt(file, line, std::move(message), first, last);
    f.note = true;
    return f;
}

// When isoDate() hands back the key's own digits, they are printed once and not repeated in
// brackets.
std::string dated(int dateKey) {
    const std::string iso = tools::isoDate(dateKey);
    return iso == std::to_string(dateKey) ? iso : iso + " (" + std::to_string(dateKey) + ")";
}

// Bytes outside printable ASCII become question marks, one for each byte, so a tab shows as one
// and a two-byte UTF-8 character as two.
std::string shownAnswer(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) out += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
    return out + "'";
}

// The date is CCYYMMDD, unlike the day keys elsewhere: 19540315 gives 1954-03-15. The range test
// ensures eight digits but does not check the month or day; other numbers are printed as they are.
std::string priorityDate(int date) {
    if (date < 10000101 || date > 99991231) return std::to_string(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return buf;
}

Finding unreadable(const std::string& file, int line, int first, int last, const std::string& text,
                   const std::string& field) {
    Finding f = errorAt(file, line,
                        "columns " + std::to_string(first) + "-" + std::to_string(last) + ": \"" + text +
                            "\" is not a number (" + field + ")",
                        first, last);
    // The text and the field name are also kept apart from the message, for the JSON report, which
    // gives them members of their own.
    f.problem.found = text;
    f.problem.expected = field;
    return f;
}

Finding fromProblem(const records::Problem& p) {
    // An unreadable field is worded anew only when its columns and field name are known, since
    // unreadable() prints both. Other errors are quoted as the reason the run stops, and problems
    // of lesser severity keep their own words.
    if (p.severity == records::Problem::Severity::Error && p.kind == records::Problem::Kind::unreadableField &&
        p.firstColumn > 0 && !p.expected.empty())
        return unreadable(p.file, p.line, p.firstColumn, p.lastColumn, p.found, p.expected);
    Finding f{p, ""};
    const std::string m = trim(p.message);
    f.problem.message = p.severity == records::Problem::Severity::Error ? "the run stops: \"" + m + "\"" : m;
    return f;
}

// A closing LF adds no empty line after it: "a\n" gives one line and "a\n\n" gives two. In
// "a\r\nb\r" the first CR is removed and the last stays, as no LF follows it.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool ended = end != std::string::npos;  // only the CR before an LF ends a line
        if (!ended) end = text.size();
        std::string l = text.substr(at, end - at);
        if (ended && !l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
        // Without a final LF, end is the text's size, so this steps past it and the loop ends.
        at = end + 1;
    }
    return lines;
}

std::optional<Finding> lastLineEnd(const std::string& file, const std::string& text) {
    if (text.empty() || text.back() == '\n') return std::nullopt;
    // The number of lines is also the number of the last one, as lines count from 1.
    const int line = static_cast<int>(splitLines(text).size());
    return warningAt(file, line, "the last line has no line end (a file cut off?); the run reads it as it stands");
}

// Strips spaces only; tabs and a CR stay. The blank case returns early because substr would throw
// on npos.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void sortFindings(std::vector<Finding>& findings) {
    auto key = [](const Finding& f) {
        const records::Problem& p = f.problem;
        // The severity test is false for an error, and false sorts before true, so errors precede
        // warnings on the same line, whatever their columns.
        return std::make_tuple(p.file, p.line, p.severity != records::Problem::Severity::Error, p.firstColumn,
                               p.message, f.when);
    };
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) { return key(a) < key(b); });
    // unique compares neighbours only and so needs the sort before it. The last column, found,
    // expected and note are not in the key: findings that differ in these alone become one, and
    // the stable sort makes it the one added first.
    findings.erase(std::unique(findings.begin(), findings.end(),
                               [&](const Finding& a, const Finding& b) { return key(a) == key(b); }),
                   findings.end());
}

namespace {

bool isError(const Finding& f) { return f.problem.severity == records::Problem::Severity::Error; }
const char* severityOf(const Finding& f) { return isError(f) ? "error" : f.note ? "note" : "warning"; }

// A file of the directory gets the directory's prefix; the answers file is named as given.
std::string shownName(const std::string& prefix, const std::string& file) {
    // The prefix is joined on without a separator, so the caller has to include the slash.
    for (const char* start : {"FLOWAC.", "FLOSYS.", "FLOCAN.", "STORAL.", "CARRYOUT"})
        if (file.rfind(start, 0) == 0) return prefix + file;
    return file;
}

// For the text report only; the JSON report gives the condition separately, under "answers".
std::string fullMessage(const Finding& f) {
    std::string m = f.problem.message;
    if (!f.when.empty()) m += " [" + f.when + "]";
    return m;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c >= 0x80) {  // the files are 8-bit text: each byte as its own character
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string textReport(const std::vector<Finding>& findings, const std::string& prefix) {
    std::string out;
    for (const Finding& f : findings) {
        const records::Problem& p = f.problem;
        if (p.file.empty()) {  // about the check as a whole
            out += std::string(severityOf(f)) + ": " + fullMessage(f) + "\n";
            continue;
        }
        // Findings without a line or column hold 0, which is shown as 1 here to give a position
        // that exists. The JSON report leaves the 0 as it is.
        out += shownName(prefix, p.file) + ":" + std::to_string(std::max(p.line, 1)) + ":" +
               std::to_string(std::max(p.firstColumn, 1)) + ": " + severityOf(f) + ": " +
               fullMessage(f) + "\n";
    }
    return out;
}

std::string countsLine(const std::vector<Finding>& findings) {
    const auto errors = std::count_if(findings.begin(), findings.end(), isError);
    // Notes are left out of both counts, so a report that holds nothing but notes says 0 errors, 0
    // warnings.
    const auto warnings = std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return !isError(f) && !f.note; });
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning" : " warnings") + "\n";
}

std::string jsonReport(const std::vector<Finding>& findings, const std::string& prefix) {
    std::string out = "{\"problems\": [";
    bool first = true;
    for (const Finding& f : findings) {
        const records::Problem& p = f.problem;
        // The separator goes before an item and not after it, so no comma trails the last one.
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"file\": " + jsonString(shownName(prefix, p.file)) + ", \"line\": " + std::to_string(p.line) +
               ", \"firstColumn\": " + std::to_string(p.firstColumn) + ", \"lastColumn\": " +
               std::to_string(p.lastColumn) + ", \"severity\": \"" + severityOf(f) +
               "\", \"message\": " + jsonString(p.message) + ", \"found\": " + jsonString(p.found) +
               ", \"expected\": " + jsonString(p.expected) + ", \"answers\": " + jsonString(f.when) + "}";
    }
    const auto errors = std::count_if(findings.begin(), findings.end(), isError);
    const auto warnings = std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return !isError(f) && !f.note; });
    // With no findings, first is still true and the brackets close on a new line; otherwise they
    // close right after the last object.
    out += std::string(first ? "" : "\n") + "], \"errors\": " + std::to_string(errors) +
           ", \"warnings\": " + std::to_string(warnings) + "}\n";
    return out;
}

}  // namespace check
