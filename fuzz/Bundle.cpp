/*
 * Turns fuzz bytes into named files, runs a program on them in a scratch directory and traps when
 * a rule is broken. unbundle splits the input, and runChecked puts the pieces on disk through
 * enterWorkDir, runs the program, compares the folder with what went in and returns to the start
 * folder. The scratch path and the start folder are kept for the life of the process, so the
 * current directory is shared state and runs cannot overlap.
 */
#include "Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace fuzz {

Files unbundle(const std::uint8_t* data, std::size_t size) {
    Files files;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // rfind from position 0 tests only the very start; a later section must follow a newline,
    // which is then skipped so that `at` rests on its "@@".
    std::size_t at = all.rfind("@@", 0) == 0 ? 0 : all.find("\n@@");
    if (at == std::string_view::npos) return files;
    if (at != 0) ++at;
    while (at != std::string_view::npos && at < all.size()) {
        std::size_t eol = all.find('\n', at);
        if (eol == std::string_view::npos) break;
        std::string name(all.substr(at + 2, eol - at - 2));
        // The search starts at the header's own newline, so an empty section is seen: in
        // "@@A\n@@B\n" eol and next are both 3, end is 4 and A gets 4 - 3 - 1 = 0 bytes.
        std::size_t next = all.find("\n@@", eol);
        std::size_t end = next == std::string_view::npos ? all.size() : next + 1;
        // The explicit length 2 keeps the NUL in the set; without a slash or dot name, a file
        // cannot land outside the working directory.
        bool plain = !name.empty() && name.size() <= 12 && name.find_first_of(std::string("/\0", 2)) == std::string::npos &&
                     name != "." && name != "..";
        // The first section of a name wins; later ones are skipped.
        if (plain && !files.count(name)) files[name] = std::string(all.substr(eol + 1, end - eol - 1));
        at = next == std::string_view::npos ? next : next + 1;
    }
    return files;
}

namespace {
std::string startDir;
}

// Does nothing until enterWorkDir has recorded the start folder.
void leaveWorkDir() {
    if (!startDir.empty() && chdir(startDir.c_str()) != 0) std::abort();
}

void enterWorkDir(const Files& files) {
    static std::string dir;
    if (startDir.empty()) {
        char buf[4096];
        if (!getcwd(buf, sizeof buf)) std::abort();
        startDir = buf;
    }
    if (dir.empty()) {
        char tmpl[] = "/tmp/fuzz-work-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
    }
    if (chdir(dir.c_str()) != 0) std::abort();
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") unlink(n.c_str());
        }
        closedir(d);
    }
    for (const auto& [name, text] : files) {
        if (name == "answers") continue;
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
}

namespace {

// A broken rule: said, then the process traps (libFuzzer keeps the input).
[[noreturn]] void finding(const char* what, const std::string& name = {}) {
    std::fprintf(stderr, "FINDING: %s %s\n", what, name.c_str());
    __builtin_trap();
}

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of the working directory.
Files folderFiles() {
    Files found;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") found[n] = contents(n);
        }
        closedir(d);
    }
    return found;
}

}  // namespace

Outcome runChecked(const Files& files, const std::function<int(platform::Console&)>& program) {
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // two runs across midnight show one date
    enterWorkDir(files);
    auto typed = files.find("answers");
    std::string answers = typed == files.end() ? std::string() : typed->second;
    // The stream reads straight from `answers`, which must outlive it; with no answers the console
    // meets end of file at once.
    FILE* in = answers.empty() ? std::fopen("/dev/null", "r") : fmemopen(answers.data(), answers.size(), "r");
    FILE* out = std::tmpfile();
    if (!in || !out) __builtin_trap();
    Outcome o;
    {
        platform::Console console(in, out);
        o.status = program(console);
    }
    if (o.status != 0 && o.status != 1) finding("status other than 0 and 1 (2: an internal error)");
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) o.shown.push_back(static_cast<char>(c));
    std::fclose(in);
    std::fclose(out);
    Files left = folderFiles();
    for (const auto& [name, text] : files) {
        if (name == "answers") continue;
        auto it = left.find(name);
        if (it == left.end() || it->second != text) finding("an input changed:", name);
        // finding never returns, so `it` is valid here; what remains in `left` is the program's
        // own output.
        left.erase(it);
    }
    for (const auto& [name, text] : left)
        if (!text.empty() && text.back() != '\n') finding("an output ends inside a line:", name);
    o.written = std::move(left);
    leaveWorkDir();
    return o;
}

Outcome runTwice(const Files& files, const std::function<int(platform::Console&)>& program) {
    Outcome first = runChecked(files, program);
    // The second run empties and refills the directory, so nothing from the first reaches it.
    if (!(runChecked(files, program) == first)) finding("two runs of the same input differ");
    return first;
}

}  // namespace fuzz
