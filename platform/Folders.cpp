#include "platform/Folders.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/Windows.h"
#endif

namespace platform {

std::string inFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    const bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':');
    return folder.empty() || ends ? folder + name : folder + "\\" + name;
#else
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
#endif
}

#ifdef _WIN32

bool isFolder(const std::string& name) {
    const DWORD a = ::GetFileAttributesW(windows::wide(name).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeFolder(const std::string& name) { return windows::makeFolder(name); }

#else

bool isFolder(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& name) { return ::mkdir(name.c_str(), 0755) == 0; }

#endif

}  // namespace platform
