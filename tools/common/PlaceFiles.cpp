#include "PlaceFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#ifdef _WIN32
#include "platform/Windows.h"
#endif

namespace tools {

namespace {

using platform::FileError;

// -1 when there is no file of that name, else its size.
long long sizeOf(const std::string& name) {
#ifdef _WIN32
    return platform::windows::sizeOf(name);
#else
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 1;  // a folder or link is never replaced
    return static_cast<long long>(st.st_size);
#endif
}

std::string besideName(const std::string& name) { return name + ".new-" + std::to_string(::getpid()); }

}  // namespace

std::vector<std::string> placeFiles(const std::vector<PlacedFile>& files, bool replaceEmpty) {
    std::vector<std::string> replaced;
    for (const PlacedFile& f : files) {
        const long long size = sizeOf(f.name);
        if (size > 0 || (size == 0 && !replaceEmpty))
            throw FileError(FileError::Kind::Exists, f.name,
                            f.name + ": exists already" +
                                (size > 0 && replaceEmpty ? " and holds records" : std::string()) +
                                "; it was left untouched and nothing was written");
        if (size == 0) replaced.push_back(f.name);
    }
    std::vector<std::string> beside;
    auto fail = [&](const std::string& name, const std::string& what) {
        const int error = errno;  // before the removals below can set it
        for (const std::string& b : beside) std::remove(b.c_str());
#ifdef _WIN32
        const char* why = platform::windows::errorText(error);
#else
        const char* why = std::strerror(error);
#endif
        throw FileError(FileError::Kind::Other, name, name + ": " + what + ": " + why +
                                                          "; nothing was written");
    };
    for (const PlacedFile& f : files) {
        const std::string b = besideName(f.name);
#ifdef _WIN32  // written whole through the Windows API, with CR LF line ends
        if (!platform::windows::writeNewFile(b, f.text)) {
            if (errno != EEXIST) beside.push_back(b);
            fail(b, "cannot be written");
        }
        beside.push_back(b);
#else
        std::FILE* out = std::fopen(b.c_str(), "wx");
        if (!out) fail(b, "cannot be created");
        beside.push_back(b);
        bool ok = std::fwrite(f.text.data(), 1, f.text.size(), out) == f.text.size();
        ok = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && ok;
        ok = std::fclose(out) == 0 && ok;
        if (!ok) fail(b, "cannot be written");
#endif
    }
    // Into place: a new name by link (which never overwrites), an empty file by rename.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        const bool replacing = sizeOf(name) == 0 && replaceEmpty;
#ifdef _WIN32  // a move to a name that must be free never overwrites either
        const bool ok = replacing ? platform::windows::moveOver(beside[i], name)
                                  : platform::windows::moveToNewName(beside[i], name);
        if (!ok) fail(name, "cannot be put in place");
#else
        const int rc = replacing ? std::rename(beside[i].c_str(), name.c_str()) : ::link(beside[i].c_str(), name.c_str());
        if (rc != 0) fail(name, "cannot be put in place");
        if (!replacing) ::unlink(beside[i].c_str());
#endif
    }
    return replaced;
}

}  // namespace tools
