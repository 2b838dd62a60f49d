#include "Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <unistd.h>

namespace fuzz {

std::map<std::string, std::string> unbundle(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> files;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t at = all.rfind("@@", 0) == 0 ? 0 : all.find("\n@@");
    if (at == std::string_view::npos) return files;
    if (at != 0) ++at;
    while (at != std::string_view::npos && at < all.size()) {
        std::size_t eol = all.find('\n', at);
        if (eol == std::string_view::npos) break;
        std::string name(all.substr(at + 2, eol - at - 2));
        std::size_t next = all.find("\n@@", eol);
        std::size_t end = next == std::string_view::npos ? all.size() : next + 1;
        bool plain = !name.empty() && name.size() <= 12 && name.find('/') == std::string::npos && name != "." && name != "..";
        if (plain && !files.count(name)) files[name] = std::string(all.substr(eol + 1, end - eol - 1));
        at = next == std::string_view::npos ? next : next + 1;
    }
    return files;
}

namespace {
std::string startDir;
}

void leaveWorkDir() {
    if (!startDir.empty() && chdir(startDir.c_str()) != 0) std::abort();
}

void enterWorkDir(const std::map<std::string, std::string>& files) {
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

}  // namespace fuzz
