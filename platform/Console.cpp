#include "platform/Console.h"

#include <cerrno>
#include <cstring>

#include "platform/Files.h"

namespace platform {

namespace {

// The console's streams by the names an operator knows them by.
std::string streamName(std::FILE* f) {
    if (f == stdin) return "standard input";
    if (f == stdout) return "standard output";
    return "the console";
}

}  // namespace

void Console::put(std::string_view text) {
    // the question an answer is given to: the end of what is shown
    constexpr std::size_t keep = 400;
    if (text.size() >= keep) {
        sinceAnswer_.assign(text.substr(text.size() - keep));
    } else {
        sinceAnswer_.append(text);
        if (sinceAnswer_.size() > 2 * keep) sinceAnswer_.erase(0, sinceAnswer_.size() - keep);
    }
    if (text_) {
        shown_.append(text);
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() && outError_ == 0) outError_ = errno ? errno : EIO;
}

void Console::line(std::string_view text) {
    put(text);
    put("\n");
}

void Console::write(std::string_view text) { put(text); }

void Console::prompt(std::string_view text) {
    put(text);
    flush();
}

void Console::flush() {
    if (text_) return;
    if (std::fflush(out_) != 0 && outError_ == 0) outError_ = errno ? errno : EIO;
    if (outError_ != 0) {
        const std::string name = streamName(out_);
        const int e = outError_;
        outError_ = 0;  // said once
        throw FileError(FileError::Kind::Other, name, name + ": cannot be written: " + std::strerror(e));
    }
}

std::optional<std::string> Console::answered(std::optional<std::string> line) {
    if (line) ++lines_;
    if (read_.size() < 100) {
        Answer a;
        a.line = line ? lines_ : 0;
        if (line) a.text = line->substr(0, 40);
        bool blank = true;
        for (char c : sinceAnswer_) {
            const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            if (space && !blank) a.question.push_back(' ');
            if (!space) a.question.push_back(c);
            blank = space;
        }
        if (!a.question.empty() && a.question.back() == ' ') a.question.pop_back();
        if (a.question.size() > 200) a.question.erase(0, a.question.size() - 200);
        read_.push_back(std::move(a));
    }
    sinceAnswer_.clear();
    return line;
}

std::optional<std::string> Console::readLine() { return answered(readAnswer()); }

std::optional<std::string> Console::readAnswer() {
    if (text_) {  // as from a file: the last line may lack its line end
        if (ended_ || at_ >= answers_.size()) {
            ended_ = true;
            return std::nullopt;
        }
        const std::size_t end = answers_.find('\n', at_);
        std::string s = answers_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
        at_ = end == std::string::npos ? answers_.size() : end + 1;
        if (end == std::string::npos) ended_ = true;
        if (s.size() > maxLine)
            throw FileError(FileError::Kind::Other, "the answers",
                            "the answers: a line longer than " + std::to_string(maxLine) + " characters is no answer");
        if (end != std::string::npos && !s.empty() && s.back() == '\r') s.pop_back();  // the CR of CR LF
        return s;
    }
    flush();
    if (ended_ || in_ == nullptr) return std::nullopt;
    std::string s;
    int c;
    bool any = false;
    while ((c = std::fgetc(in_)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (s.size() == maxLine) {  // no one types this: a device or a file that is not answers
            const std::string name = streamName(in_);
            throw FileError(FileError::Kind::Other, name,
                            name + ": a line longer than " + std::to_string(maxLine) + " characters is no answer");
        }
        s.push_back(static_cast<char>(c));
    }
    if (c == EOF) {
        if (std::ferror(in_)) {  // not an end of input: the answers are lost, the run stops
            const std::string name = streamName(in_);
            throw FileError(FileError::Kind::Other, name, name + ": cannot be read: " + std::strerror(errno));
        }
        ended_ = true;
        if (!any) return std::nullopt;
    }
    if (c == '\n' && !s.empty() && s.back() == '\r') s.pop_back();  // the CR of CR LF; any other is typed
    return s;
}

char Console::answerChar() {
    auto a = readLine();
    if (!a || a->empty()) return '\0';
    return (*a)[0];
}

void Console::pause() {
    line(" PRESS ENTER TO CONTINUE");
    readLine();
    flush();
}

namespace {
thread_local StandardErrorCapture* capture = nullptr;  // one per thread: checks run side by side
}

StandardErrorCapture::StandardErrorCapture() : outer_(capture) { capture = this; }
StandardErrorCapture::~StandardErrorCapture() { capture = outer_; }

void toStandardError(std::string_view text) {
    if (capture) {
        capture->text_.append(text);
        if (text.empty() || text.back() != '\n') capture->text_.push_back('\n');
        return;
    }
    std::fflush(stdout);  // what the console showed before comes first on a shared terminal
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace platform
