#include "platform/Console.h"

namespace platform {

void Console::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
}

void Console::write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), out_); }

void Console::prompt(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

std::optional<std::string> Console::readLine() {
    std::fflush(out_);
    if (ended_ || in_ == nullptr) return std::nullopt;
    std::string s;
    int c;
    bool any = false;
    while ((c = std::fgetc(in_)) != EOF) {
        any = true;
        if (c == '\n') break;
        s.push_back(static_cast<char>(c));
    }
    if (c == EOF) {
        ended_ = true;
        if (!any) return std::nullopt;
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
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
    std::fflush(out_);
}

void toStandardError(std::string_view text) {
    std::fflush(stdout);  // what the console showed before comes first on a shared terminal
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace platform
