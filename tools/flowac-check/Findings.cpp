// The directory's files as read, and the findings sorted and written out.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <tuple>

#include "Check.h"
#include "formats/flow/Inputs.h"
#include "platform/Stop.h"

namespace check {

const std::vector<std::string> flowInputs(std::begin(formats::flow::runInputFiles),
                                          std::end(formats::flow::runInputFiles));
const std::vector<std::string> storalInputs = {"STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE",
                                               "STORAL.UNC"};

Files readFiles(const std::string& dir, const std::vector<std::string>& names) {
    Files files;
    for (const std::string& n : names) {
        std::ifstream in(dir + "/" + n, std::ios::binary);
        if (!in) {
            files[n] = std::nullopt;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        files[n] = in.bad() ? std::nullopt : std::optional<std::string>(text.str());
    }
    return files;
}

InDirectory::InDirectory(const std::string& dir) {
    std::error_code ec;
    back_ = std::filesystem::current_path(ec).string();
    std::filesystem::current_path(dir, ec);
    if (ec) back_.clear();
}

InDirectory::~InDirectory() {
    std::error_code ec;
    if (!back_.empty()) std::filesystem::current_path(back_, ec);
}

void outputsThere(const std::vector<std::string>& names, std::vector<Finding>& out) {
    std::error_code ec;
    for (const std::string& n : names)
        if (std::filesystem::exists(n, ec))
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

Finding warningAt(const std::string& file, int line, std::string message, int first, int last) {
    Finding f{problemAt(file, line, std::move(message), first, last), ""};
    f.problem.severity = records::Problem::Severity::Warning;
    return f;
}

Finding errorAt(const std::string& file, int line, std::string message, int first, int last) {
    return Finding{problemAt(file, line, std::move(message), first, last), ""};
}

Finding unreadable(const std::string& file, int line, int first, int last, const std::string& text,
                   const std::string& field) {
    Finding f = errorAt(file, line,
                        "columns " + std::to_string(first) + "-" + std::to_string(last) + ": \"" + text +
                            "\" is not a number (" + field + ")",
                        first, last);
    f.problem.found = text;
    f.problem.expected = field;
    return f;
}

Finding fromProblem(const records::Problem& p) {
    if (p.severity == records::Problem::Severity::Error && p.kind == records::Problem::Kind::unreadableField &&
        p.firstColumn > 0 && !p.expected.empty())
        return unreadable(p.file, p.line, p.firstColumn, p.lastColumn, p.found, p.expected);
    Finding f{p, ""};
    const std::string m = trim(p.message);
    f.problem.message = p.severity == records::Problem::Severity::Error ? "the run stops: \"" + m + "\"" : m;
    return f;
}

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
        at = end + 1;
    }
    return lines;
}

std::optional<Finding> lastLineEnd(const std::string& file, const std::string& text) {
    if (text.empty() || text.back() == '\n') return std::nullopt;
    const int line = static_cast<int>(splitLines(text).size());
    return warningAt(file, line, "the last line has no line end (a file cut off?); the run reads it as it stands");
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void sortFindings(std::vector<Finding>& findings) {
    auto key = [](const Finding& f) {
        const records::Problem& p = f.problem;
        return std::make_tuple(p.file, p.line, p.severity != records::Problem::Severity::Error, p.firstColumn,
                               p.message, f.when);
    };
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) { return key(a) < key(b); });
    findings.erase(std::unique(findings.begin(), findings.end(),
                               [&](const Finding& a, const Finding& b) { return key(a) == key(b); }),
                   findings.end());
}

namespace {

bool isError(const Finding& f) { return f.problem.severity == records::Problem::Severity::Error; }

// A file of the directory gets the directory's prefix; the answers file is named as given.
std::string shownName(const std::string& prefix, const std::string& file) {
    for (const char* start : {"FLOWAC.", "FLOSYS.", "FLOCAN.", "STORAL.", "CARRYOUT"})
        if (file.rfind(start, 0) == 0) return prefix + file;
    return file;
}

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
        out += shownName(prefix, p.file) + ":" + std::to_string(std::max(p.line, 1)) + ":" +
               std::to_string(std::max(p.firstColumn, 1)) + ": " + (isError(f) ? "error" : "warning") + ": " +
               fullMessage(f) + "\n";
    }
    return out;
}

std::string countsLine(const std::vector<Finding>& findings) {
    const auto errors = std::count_if(findings.begin(), findings.end(), isError);
    const auto warnings = static_cast<long>(findings.size()) - errors;
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning" : " warnings") + "\n";
}

std::string jsonReport(const std::vector<Finding>& findings, const std::string& prefix) {
    std::string out = "{\"problems\": [";
    bool first = true;
    for (const Finding& f : findings) {
        const records::Problem& p = f.problem;
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"file\": " + jsonString(shownName(prefix, p.file)) + ", \"line\": " + std::to_string(p.line) +
               ", \"firstColumn\": " + std::to_string(p.firstColumn) + ", \"lastColumn\": " +
               std::to_string(p.lastColumn) + ", \"severity\": \"" + (isError(f) ? "error" : "warning") +
               "\", \"message\": " + jsonString(p.message) + ", \"found\": " + jsonString(p.found) +
               ", \"expected\": " + jsonString(p.expected) + ", \"answers\": " + jsonString(f.when) + "}";
    }
    const auto errors = std::count_if(findings.begin(), findings.end(), isError);
    out += std::string(first ? "" : "\n") + "], \"errors\": " + std::to_string(errors) +
           ", \"warnings\": " + std::to_string(static_cast<long>(findings.size()) - errors) + "}\n";
    return out;
}

}  // namespace check
